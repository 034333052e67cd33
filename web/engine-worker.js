// The engine in a browser: a Web Worker that runs the WebAssembly build and
// speaks to the page in messages. The build copies it beside the engines
// (BUILD/web/engine-worker.js, brenvar.js/.wasm, brenvar-sab.js/.wasm).
//
// The page's side:
//   const w = new Worker('engine-worker.js');
//   w.onmessage = (e) => { ... };
//   w.postMessage('uci');                       // one command line, without its line end
//   w.postMessage({file: 'book.bin', data});    // a file for the engine (an ArrayBuffer or
//                                               // Uint8Array), then e.g.
//                                               // 'setoption name Book File value book.bin'
// and what comes back, in e.data:
//   a string                 one line the engine printed, without its line end
//   {error: 'text'}          the engine failed (a WebAssembly abort, an exception);
//                            it answers nothing more
//   {exit: status}           the engine ended ("quit"), with its exit status
//   {stderr: 'text'}         a line the engine printed on its error stream
//   {variant: 'sab'|'asyncify'}  first, before anything else: which engine runs
//
// Two engines, the same program: when the page is cross-origin isolated
// (served with "Cross-Origin-Opener-Policy: same-origin" and
// "Cross-Origin-Embedder-Policy: require-corp"), brenvar-sab.js runs in a
// worker of its own that never waits for events, and its input comes
// through a ring in a SharedArrayBuffer, which this worker fills (the
// faster one). Otherwise brenvar.js runs in this worker and suspends itself
// (Asyncify) to let the page's messages in (it needs nothing of the host).
// The engine's input side of both is src/web/input.js.
'use strict';

// This worker as the SAB engine's own worker: its first message brings the ring.
if (self.name === 'brenvar-sab') {
  self.onmessage = function(e) {
    self.onmessage = null;
    startEngine('brenvar-sab.js', function(input) {
      input.attach(e.data.ring, function() { self.postMessage({drained: true}); });
    });
  };
} else if (self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function') {
  startSabWriter();
} else {
  startAsyncify();
}

// Loads an engine into this worker; its lines and its end go to whoever
// made the worker (the page, or the worker that forwards to it).
function startEngine(script, attach) {
  const post = function(message) { self.postMessage(message); };
  self.Module = {
    print: function(line) { post(String(line)); },
    printErr: function(line) { post({stderr: String(line)}); },
    onAbort: function(what) { post({error: 'abort: ' + String(what)}); },
    onExit: function(status) { post({exit: status}); },
    preRun: [function() { attach(self.Module.brenvarInput); }],
  };
  // The program's end leaves by a throw of emscripten's ExitStatus (after
  // onExit has told the page): that one is no error.
  const ended = function(error) { return error && (error.name === 'ExitStatus' || error === 'unwind'); };
  self.onerror = function(message, source, line, column, error) {
    if (!ended(error)) post({error: String(error && error.stack ? error.stack : message)});
    return true;
  };
  self.onunhandledrejection = function(e) {
    if (!ended(e.reason)) post({error: String(e.reason && e.reason.stack ? e.reason.stack : e.reason)});
    e.preventDefault();
  };
  try {
    importScripts(script);
  } catch (error) {
    post({error: 'cannot load ' + script + ': ' + String(error)});
  }
}

// The portable engine in this worker: the page's messages reach it between
// its suspensions.
function startAsyncify() {
  self.postMessage({variant: 'asyncify'});
  const early = [];  // messages that came before the engine was loaded
  let input = null;
  const take = function(data) {
    if (typeof data === 'string') {
      input.push(data + '\n');
    } else if (data && typeof data.file === 'string') {
      self.Module.FS.writeFile(data.file, new Uint8Array(data.data));
    }
  };
  self.onmessage = function(e) {
    if (input) take(e.data);
    else early.push(e.data);
  };
  startEngine('brenvar.js', function(engineInput) {
    input = engineInput;
    early.splice(0).forEach(take);
  });
}

// The ring's writer (the layout is in src/web/input.js): the page's lines
// and files become records; what the ring cannot hold yet waits here until
// the engine says it took some.
function startSabWriter() {
  self.postMessage({variant: 'sab'});
  const SEQ = 0, WRITE = 1, READ = 2, WRITER_WAITS = 3, DATA = 64;
  const TEXT = 1, FILE_START = 2, FILE_DATA = 3, FILE_END = 4;
  const RING_BYTES = 1 << 20, PART = RING_BYTES / 4;
  const sab = new SharedArrayBuffer(DATA + RING_BYTES);
  const ctrl = new Int32Array(sab, 0, DATA / 4), ring = new Uint8Array(sab, DATA);
  const pending = [];  // records not yet in the ring: {type, payload}

  const put = function(at, bytes) {
    const first = Math.min(bytes.length, RING_BYTES - at);
    ring.set(bytes.subarray(0, first), at);
    if (first < bytes.length) ring.set(bytes.subarray(first), 0);
  };
  const pump = function() {
    for (;;) {
      let write = Atomics.load(ctrl, WRITE), wrote = false;
      while (pending.length > 0) {
        const record = pending[0], size = 5 + record.payload.length;
        const used = (write - Atomics.load(ctrl, READ) + RING_BYTES) % RING_BYTES;
        if (RING_BYTES - 1 - used < size) break;
        const n = record.payload.length;
        put(write, new Uint8Array([record.type, n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255]));
        put((write + 5) % RING_BYTES, record.payload);
        write = (write + size) % RING_BYTES;
        pending.shift();
        wrote = true;
      }
      if (wrote) {
        Atomics.store(ctrl, WRITE, write);
        Atomics.add(ctrl, SEQ, 1);
        Atomics.notify(ctrl, SEQ);
      }
      if (pending.length === 0) return;
      // Full: ask to be told, then look again, in case the engine took
      // records before it could see the request.
      Atomics.store(ctrl, WRITER_WAITS, 1);
      const used = (Atomics.load(ctrl, WRITE) - Atomics.load(ctrl, READ) + RING_BYTES) % RING_BYTES;
      if (RING_BYTES - 1 - used < 5 + pending[0].payload.length) return;
    }
  };
  const add = function(type, bytes) {
    for (let at = 0; at < bytes.length || (at === 0 && type !== TEXT); at += PART) {
      pending.push({type: type, payload: bytes.slice(at, at + PART)});
      if (bytes.length === 0) break;
    }
  };

  const engine = new Worker(self.location.href, {name: 'brenvar-sab'});
  engine.onmessage = function(e) {
    if (e.data && e.data.drained) pump();
    else self.postMessage(e.data);
  };
  engine.onerror = function(e) {
    self.postMessage({error: String(e.message || e)});
    e.preventDefault();
  };
  engine.postMessage({ring: sab});

  self.onmessage = function(e) {
    const data = e.data;
    if (typeof data === 'string') {
      add(TEXT, new TextEncoder().encode(data + '\n'));
    } else if (data && typeof data.file === 'string') {
      add(FILE_START, new TextEncoder().encode(data.file));
      add(FILE_DATA, new Uint8Array(data.data));
      add(FILE_END, new Uint8Array(0));
    }
    pump();
  };
}
