# vlo_add_peer(<fixture> <kind> [FIXTURES_DIR <dir>])
# Registers ctest fixture <fixture>: a local server of <kind> (see peers.py) started before the
# tests that require it and stopped after them. Its state (port, root, posts) is in
# ${VLO_PEERS}/<fixture>.
set(VLO_PEERS ${CMAKE_BINARY_DIR}/peers)
set(VLO_PEER_SCRIPT ${CMAKE_SOURCE_DIR}/tests/support/peers.py)

function(vlo_add_peer fixture kind)
    cmake_parse_arguments(P "" "FIXTURES_DIR" "" ${ARGN})
    set(extra)
    if(P_FIXTURES_DIR)
        set(extra --fixtures ${P_FIXTURES_DIR})
    endif()
    # Debian's interpreter: another python3 first on PATH may lack the FTP module.
    add_test(NAME peer_${fixture}_start
             COMMAND /usr/bin/python3 ${VLO_PEER_SCRIPT} start ${kind} ${VLO_PEERS}/${fixture} ${extra})
    add_test(NAME peer_${fixture}_stop
             COMMAND /usr/bin/python3 ${VLO_PEER_SCRIPT} stop ${VLO_PEERS}/${fixture})
    set_tests_properties(peer_${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 60)
    set_tests_properties(peer_${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
endfunction()

# Object storage addresses buckets as host names: <bucket>.s3.localtest. Tests that talk to an
# s3 peer run through VLO_S3_RUN, which shows them a hosts file (the system's entries plus these
# names) in a mount namespace of their own; bucket names used by tests go in VLO_S3_BUCKETS.
set(VLO_S3_BUCKETS bk other)
set(VLO_S3_HOSTS ${CMAKE_BINARY_DIR}/peers-hosts)
set(vlo_system_hosts "")
if(EXISTS /etc/hosts)
    file(READ /etc/hosts vlo_system_hosts)
endif()
set(vlo_s3_names s3.localtest)
foreach(b ${VLO_S3_BUCKETS})
    list(APPEND vlo_s3_names ${b}.s3.localtest)
endforeach()
string(REPLACE ";" " " vlo_s3_names "${vlo_s3_names}")
file(WRITE ${VLO_S3_HOSTS} "${vlo_system_hosts}\n127.0.0.1 ${vlo_s3_names}\n")
set(VLO_S3_RUN ${CMAKE_SOURCE_DIR}/tests/support/hosts-namespace.sh ${VLO_S3_HOSTS} --)

# vlo_add_stack_fixture(<fixture>)
# Registers ctest fixture <fixture>: the whole local cloud of tools/stack, seeded with the demo
# (account, packages, supplier files, deployment.ini), in a folder of its own that each run makes
# afresh: ${VLO_STACKS}/<fixture>. Its peers get fresh free ports, stop by themselves after half
# an hour, and their logs stay there after the run. A test runs inside the stack through
#     COMMAND ${VLO_STACK_EXEC} ${VLO_STACKS}/<fixture> -- <command...>
# (inside run-test.sh: the stack sets VLO_DEPLOYMENT, its host names and its CA again; see
# tools/stack). Tests that switch a peer's modes should hold RESOURCE_LOCK <fixture>.
set(VLO_STACKS ${CMAKE_BINARY_DIR}/stacks)
set(VLO_STACK_SCRIPT ${CMAKE_SOURCE_DIR}/tools/stack)
set(VLO_STACK_EXEC /usr/bin/python3 ${VLO_STACK_SCRIPT} exec)

function(vlo_add_stack_fixture fixture)
    add_test(NAME stack_${fixture}_up
             COMMAND /usr/bin/python3 ${VLO_STACK_SCRIPT} up ${VLO_STACKS}/${fixture} --seed demo
                     --new --lifetime 1800)
    add_test(NAME stack_${fixture}_down
             COMMAND /usr/bin/python3 ${VLO_STACK_SCRIPT} down ${VLO_STACKS}/${fixture})
    set_tests_properties(stack_${fixture}_up PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 120
                         ENVIRONMENT "VLO_BUILD_DIR=${CMAKE_BINARY_DIR}")
    set_tests_properties(stack_${fixture}_down PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
endfunction()
