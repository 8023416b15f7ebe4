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
