// The WebAssembly build's input: what brenvar_input_wait and
// brenvar_input_read (src/web/input_device_web.cpp) find. An emscripten
// library, linked with --js-library; Module.brenvarInput is its face to the
// JavaScript that feeds it (web/engine-worker.js, src/web/node_pre.js).
//
// Two forms, chosen by the link:
// - ASYNCIFY (brenvar.js, and the node program): the bytes arrive as events
//   of this thread (the page's messages, node's standard input), which are
//   only handled while the program waits. A wait therefore suspends the
//   program (Asyncify unwinds its stack and rewinds it later); a look
//   without waiting suspends it too, for one turn of the event loop, at most
//   once every yieldMs(), so that a search still hears "stop" soon without
//   paying a suspension at every look.
// - otherwise (brenvar-sab.js): the program has its worker to itself and
//   never returns to the event loop; the bytes come through a ring in a
//   SharedArrayBuffer that another worker fills (web/engine-worker.js writes
//   it, the layout is there), and a wait is Atomics.wait on it.

var LibraryBrenvarInput = {
  // Moves up to `size` bytes of `queue` (Uint8Arrays, oldest first, of which
  // input.offset bytes of the first are read) to the engine's memory at `to`:
  // the count moved, 0 at the end of input, -1 for nothing yet.
  $BrenvarTakeChunks: function(input, queue, to, size) {
    var n = 0;
    while (n < size && queue.length > 0) {
      var chunk = queue[0];
      var take = Math.min(size - n, chunk.length - input.offset);
      HEAPU8.set(chunk.subarray(input.offset, input.offset + take), to + n);
      n += take;
      input.offset += take;
      if (input.offset == chunk.length) {
        queue.shift();
        input.offset = 0;
      }
    }
    if (n > 0 || input.ended) return n;
    return -1;
  },
#if ASYNCIFY
  $BrenvarInput: {
    // A turn of node's event loop (setImmediate) costs little; a browser's
    // turn (a message to itself) about a third of a millisecond, so there a
    // search lets the page's messages in every 20 ms, not every 5 (measured
    // with bench/web_speed.py: 0.69 of engine-x64's speed at 5 ms, 0.74 at 20).
    // (A function: the library's other values are taken when it is compiled.)
    yieldMs: function() { return typeof setImmediate == 'function' ? 5 : 20; },
    chunks: [],  // Uint8Arrays not yet read, oldest first
    offset: 0,   // bytes of chunks[0] already read
    ended: false,
    wake: null,  // the suspended wait's resumption, when one waits
    lastYield: 0,
    // Bytes arrive (a Uint8Array, or a string, sent as UTF-8).
    push: function(bytes) {
      if (typeof bytes == 'string') bytes = new TextEncoder().encode(bytes);
      if (bytes.length > 0) BrenvarInput.chunks.push(bytes);
      BrenvarInput.notify();
    },
    // The end of input: nothing more will be pushed.
    end: function() {
      BrenvarInput.ended = true;
      BrenvarInput.notify();
    },
    notify: function() {
      var wake = BrenvarInput.wake;
      if (wake) wake();
    },
    ready: function() { return BrenvarInput.chunks.length > 0 || BrenvarInput.ended; },
    // Calls f after the events waiting now: setImmediate in node, a message
    // to itself elsewhere (a timer would wait at least 4 ms).
    turn: function(f) {
      if (typeof setImmediate == 'function') {
        setImmediate(f);
        return;
      }
      if (!BrenvarInput.channel) {
        BrenvarInput.channel = new MessageChannel();
        BrenvarInput.channel.port1.onmessage = function() { BrenvarInput.channelWake(); };
      }
      BrenvarInput.channelWake = f;
      BrenvarInput.channel.port2.postMessage(0);
    },
  },
  $BrenvarInput__postset: 'Module["brenvarInput"] = BrenvarInput;',

  brenvar_input_wait__deps: ['$BrenvarInput'],
  brenvar_input_wait: function(waitMs) {
    var input = BrenvarInput;
    // A call that rewinds (the program resumes after its suspension) must
    // reach handleSleep again, which ends the rewinding with the answer.
    if (Asyncify.state === Asyncify.State.Normal) {
      if (input.ready()) return 1;
      if (waitMs == 0 && performance.now() - input.lastYield < input.yieldMs()) return 0;
    }
    return Asyncify.handleSleep(function(wakeUp) {
      var timer = null, done = false;
      var resume = function() {
        if (done) return;
        done = true;
        if (timer !== null) clearTimeout(timer);
        input.wake = null;
        input.lastYield = performance.now();
        wakeUp(input.ready() ? 1 : 0);
      };
      input.wake = resume;
      if (waitMs == 0) input.turn(resume);
      else if (waitMs > 0) timer = setTimeout(resume, waitMs);
    });
  },

  brenvar_input_read__deps: ['$BrenvarInput', '$BrenvarTakeChunks'],
  brenvar_input_read: function(to, size) {
    return BrenvarTakeChunks(BrenvarInput, BrenvarInput.chunks, to, size);
  },
#else
  // The ring: Int32 words first, then the bytes from DATA on. The writer
  // adds records and advances WRITE, the reader takes them and advances
  // READ (both byte offsets into the data, modulo its size); SEQ counts
  // every change the writer makes, and is what a waiting reader sleeps on;
  // WRITER_WAITS is set by a writer that has records the ring cannot hold
  // yet, and the reader then tells it (a 'drained' message) when it took
  // some. A record is a type byte, a 32-bit little-endian length and the
  // payload; the writer cuts longer data into records of at most half the
  // ring.
  $BrenvarInput: {
    SEQ: 0, WRITE: 1, READ: 2, WRITER_WAITS: 3, DATA: 64,
    TEXT: 1, FILE_START: 2, FILE_DATA: 3, FILE_END: 4, END: 5,
    ctrl: null,
    ring: null,
    text: [],        // text bytes (Uint8Arrays) taken from the ring, not yet read
    offset: 0,
    ended: false,
    fileName: null,  // a file being received: its name and parts
    fileParts: [],
    // The reader's side of a ring that web/engine-worker.js made; drained()
    // is called when the writer waits for room.
    attach: function(sab, drained) {
      BrenvarInput.ctrl = new Int32Array(sab, 0, BrenvarInput.DATA / 4);
      BrenvarInput.ring = new Uint8Array(sab, BrenvarInput.DATA);
      BrenvarInput.drained = drained;
    },
    // Copies `length` bytes of the ring from `at` (wrapping).
    copy: function(at, length) {
      var ring = BrenvarInput.ring, out = new Uint8Array(length);
      var first = Math.min(length, ring.length - at);
      out.set(ring.subarray(at, at + first), 0);
      if (first < length) out.set(ring.subarray(0, length - first), first);
      return out;
    },
    // Takes every whole record from the ring.
    drain: function() {
      var input = BrenvarInput, ctrl = input.ctrl, size = input.ring.length;
      var read = Atomics.load(ctrl, input.READ), write = Atomics.load(ctrl, input.WRITE), took = false;
      while (read != write) {
        var head = input.copy(read, 5);
        var length = head[1] | (head[2] << 8) | (head[3] << 16) | (head[4] << 24);
        var payload = input.copy((read + 5) % size, length);
        read = (read + 5 + length) % size;
        took = true;
        input.record(head[0], payload);
      }
      if (!took) return;
      Atomics.store(ctrl, input.READ, read);
      if (Atomics.exchange(ctrl, input.WRITER_WAITS, 0) != 0) input.drained();
    },
    record: function(type, payload) {
      var input = BrenvarInput;
      if (type == input.TEXT) {
        if (payload.length > 0) input.text.push(payload);
      } else if (type == input.FILE_START) {
        input.fileName = new TextDecoder().decode(payload);
        input.fileParts = [];
      } else if (type == input.FILE_DATA) {
        input.fileParts.push(payload);
      } else if (type == input.FILE_END) {
        var total = 0, at = 0;
        input.fileParts.forEach(function(p) { total += p.length; });
        var data = new Uint8Array(total);
        input.fileParts.forEach(function(p) { data.set(p, at); at += p.length; });
        FS.writeFile(input.fileName, data);
        input.fileParts = [];
      } else if (type == input.END) {
        input.ended = true;
      }
    },
    ready: function() { return BrenvarInput.text.length > 0 || BrenvarInput.ended; },
  },
  $BrenvarInput__deps: ['$FS'],
  $BrenvarInput__postset: 'Module["brenvarInput"] = BrenvarInput;',

  brenvar_input_wait__deps: ['$BrenvarInput'],
  brenvar_input_wait: function(waitMs) {
    var input = BrenvarInput, ctrl = input.ctrl;
    var until = waitMs > 0 ? performance.now() + waitMs : 0;
    for (;;) {
      var seq = Atomics.load(ctrl, input.SEQ);
      input.drain();
      if (input.ready()) return 1;
      if (waitMs == 0) return 0;
      var left = waitMs < 0 ? Infinity : until - performance.now();
      if (left <= 0) return 0;
      Atomics.wait(ctrl, input.SEQ, seq, left);
    }
  },

  brenvar_input_read__deps: ['$BrenvarInput', '$BrenvarTakeChunks'],
  brenvar_input_read: function(to, size) {
    BrenvarInput.drain();
    return BrenvarTakeChunks(BrenvarInput, BrenvarInput.text, to, size);
  },
#endif
};

mergeInto(LibraryManager.library, LibraryBrenvarInput);
