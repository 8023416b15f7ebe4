'use strict';
// Object-storage peer for the tests and the demo: s3rver behind an HTTPS server of ours on
// 127.0.0.1, with a plain-HTTP control port that arms faults, serves the request log and seeds
// objects. Strict signatures with s3rver's key pair S3RVER/S3RVER.
//
// usage: node --openssl-legacy-provider s3peer.js --state DIR [--port N] [--control-port N]
//        [--buckets a,b] [--seed DIR] [--store DIR] [--lifetime SECONDS]
// DIR holds key.pem and cert.pem; the objects are kept in --store (default DIR/store); the peer writes DIR/control, then DIR/port, and logs every
// request as a JSON line to DIR/requests.log. It exits when stdin closes or its lifetime ends.
const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');

const modules = path.join(__dirname, '..', '..', 'tools', 'peers', 'node_modules');
const S3rver = require(path.join(modules, 's3rver'));
const S3Object = require(path.join(modules, 's3rver', 'lib', 'models', 'object'));

function option(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const state = path.resolve(option('state', '.'));
const buckets = option('buckets', 'bk').split(',').filter(Boolean);
const seed = option('seed', '');
const lifetime = Number(option('lifetime', '600'));
const endpointSuffix = '.s3.localtest';

function writeAtomic(file, text) {
  fs.writeFileSync(file + '.tmp', text);
  fs.renameSync(file + '.tmp', file);
}

const s3 = new S3rver({
  directory: path.resolve(option('store', path.join(state, 'store'))),
  serviceEndpoint: 'localtest',
  silent: true,
  configureBuckets: buckets.map(name => ({ name })),
});
const handler = s3.callback();

// Faults armed through the control port, each for the next `count` matching requests.
let faults = [];
let log = [];
const held = new Set();

const errorCodes = { 403: 'AccessDenied', 404: 'NoSuchKey', 405: 'MethodNotAllowed', 500: 'InternalError' };

function errorBody(code) {
  return '<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>' + code +
    '</Code><Message>Injected by the test peer</Message></Error>';
}

function takeFault(req) {
  for (const fault of faults) {
    if (fault.count <= 0) continue;
    if (fault.method && fault.method !== req.method) continue;
    if (fault.pattern && !new RegExp(fault.pattern).test(req.url)) continue;
    if (fault.skip > 0) {
      fault.skip -= 1;
      continue;
    }
    fault.count -= 1;
    return fault;
  }
  return null;
}

function send(res, status, body, length) {
  res.writeHead(status, {
    'Content-Type': 'application/xml',
    'Content-Length': length === undefined ? Buffer.byteLength(body) : length,
  });
  res.end(body);
}

// Lets s3rver answer, then hands its body to `rewrite` before anything is sent.
function rewriteBody(res, rewrite) {
  const chunks = [];
  const end = res.end.bind(res);
  res.write = (chunk, encoding, callback) => {
    chunks.push(Buffer.from(chunk, typeof encoding === 'string' ? encoding : undefined));
    if (typeof callback === 'function') callback();
    return true;
  };
  res.end = (chunk, encoding, callback) => {
    if (chunk && typeof chunk !== 'function')
      chunks.push(Buffer.from(chunk, typeof encoding === 'string' ? encoding : undefined));
    const body = Buffer.from(rewrite(Buffer.concat(chunks).toString('utf8')), 'utf8');
    if (!res.headersSent) res.setHeader('Content-Length', body.length);
    return end(body);
  };
}

function serve(req, res) {
  const host = (req.headers.host || '').replace(/:\d+$/, '');
  const [pathname] = req.url.split('?');
  // s3rver signs a bucket's root as "/bk"; S3 and its clients sign "/bk/".
  if (host.endsWith(endpointSuffix) && host !== endpointSuffix.slice(1) && pathname === '/')
    req.baseUrl = '/';
  handler(req, res);
}

function onRequest(req, res) {
  const entry = {
    method: req.method,
    host: req.headers.host || '',
    url: req.url,
    ifModifiedSince: req.headers['if-modified-since'] || '',
    ifNoneMatch: req.headers['if-none-match'] || '',
    acl: req.headers['x-amz-acl'] || '',
    copySource: req.headers['x-amz-copy-source'] || '',
    contentType: req.headers['content-type'] || '',
    status: 0,
  };
  res.on('close', () => {
    entry.status = res.headersSent ? res.statusCode : 0;
    log.push(entry);
    fs.appendFileSync(path.join(state, 'requests.log'), JSON.stringify(entry) + '\n');
  });

  const fault = takeFault(req);
  if (!fault) return serve(req, res);
  entry.fault = fault.kind;
  switch (fault.kind) {
    case 'status':
      return send(res, fault.status, errorBody(errorCodes[fault.status] || 'InternalError'));
    case 'empty':
      return send(res, 200, '');
    case 'short': {
      // Headers promise more than ever comes; then the connection goes.
      const body = errorBody('Partial');
      res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': body.length * 2 });
      res.write(body);
      return setTimeout(() => req.socket.destroy(), 50);
    }
    case 'drop':
      return req.socket.destroy();
    case 'truncated':
      return send(res, 200, '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<ListBucketResult xmlns="http://doc.s3.amazonaws.com/2006-03-01/"><Name>bk</Name>' +
        '<Contents><Key>p/cut</Key><LastModified>2024-03-05T09:30:00.000Z</LastModified><ETag>');
    case 'repeat-token': {
      const sent = new URL(req.url, 'https://peer').searchParams.get('continuation-token') || '';
      // On the last page too: a token where none belongs is no progress either.
      const repeated = '<NextContinuationToken>' + sent + '</NextContinuationToken>';
      rewriteBody(res, body => (/<NextContinuationToken>/.test(body)
        ? body.replace(/<NextContinuationToken>[^<]*<\/NextContinuationToken>/, repeated)
        : body.replace('</Prefix>', '</Prefix>' + repeated)));
      return serve(req, res);
    }
    case 'copy-error':
      return send(res, 200, errorBody('InternalError'));
    case 'delay':
      return setTimeout(() => serve(req, res), fault.ms || 1000);
    case 'stall':
      held.add(req.socket);
      return undefined;
    default:
      return send(res, 500, errorBody('UnknownFault'));
  }
}

async function seedObjects(what) {
  const bucket = what.bucket || buckets[0];
  const keys = what.keys || [];
  for (let i = 0; i < (what.count || 0); i += 1)
    keys.push((what.prefix || '') + String(i).padStart(5, '0'));
  const content = Buffer.from(what.content || '', 'utf8');
  for (const key of keys)
    await s3.store.putObject(new S3Object(bucket, key, content, {}));
  return keys.length;
}

// A seed folder holds one folder per bucket; every file becomes an object under its path.
async function seedFolder(root) {
  for (const bucket of fs.readdirSync(root)) {
    await s3.store.putBucket(bucket);
    const walk = async dir => {
      for (const name of fs.readdirSync(dir)) {
        const file = path.join(dir, name);
        if (fs.statSync(file).isDirectory()) {
          await walk(file);
        } else {
          const key = path.relative(path.join(root, bucket), file).split(path.sep).join('/');
          await s3.store.putObject(new S3Object(bucket, key, fs.readFileSync(file), {}));
        }
      }
    };
    await walk(path.join(root, bucket));
  }
}

function readJson(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', c => chunks.push(c));
    req.on('end', () => {
      try {
        const text = Buffer.concat(chunks).toString('utf8');
        resolve(text ? JSON.parse(text) : {});
      } catch (e) {
        reject(e);
      }
    });
  });
}

async function onControl(req, res) {
  const reply = (status, value) => {
    const body = JSON.stringify(value);
    res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
    res.end(body);
  };
  try {
    const url = new URL(req.url, 'http://control');
    if (req.method === 'POST' && url.pathname === '/fault') {
      const fault = await readJson(req);
      fault.count = fault.count === undefined ? 1 : fault.count;
      faults.push(fault);
      return reply(200, { armed: faults.length });
    }
    if (req.method === 'POST' && url.pathname === '/reset') {
      faults = [];
      log = [];
      for (const socket of held) socket.destroy();
      held.clear();
      return reply(200, {});
    }
    if (req.method === 'GET' && url.pathname === '/log')
      return reply(200, log);
    if (req.method === 'POST' && url.pathname === '/seed')
      return reply(200, { seeded: await seedObjects(await readJson(req)) });
    return reply(404, { error: 'unknown control request' });
  } catch (e) {
    return reply(500, { error: String(e) });
  }
}

async function main() {
  await s3.configureBuckets();
  if (seed) await seedFolder(seed);
  const control = http.createServer(onControl);
  await new Promise(r => control.listen(Number(option('control-port', '0')), '127.0.0.1', r));
  const server = https.createServer({
    key: fs.readFileSync(path.join(state, 'key.pem')),
    cert: fs.readFileSync(path.join(state, 'cert.pem')),
  }, onRequest);
  await new Promise(r => server.listen(Number(option('port', '0')), '127.0.0.1', r));
  writeAtomic(path.join(state, 'control'), String(control.address().port));
  writeAtomic(path.join(state, 'port'), String(server.address().port));
  console.log('s3 peer on 127.0.0.1:%d, control %d', server.address().port, control.address().port);
}

process.stdin.on('end', () => process.exit(0));
process.stdin.on('close', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), lifetime * 1000).unref();
main().catch(e => {
  console.error('s3 peer failed:', e);
  process.exit(1);
});
