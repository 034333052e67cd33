// The node program's start (prepended to BUILD/node/brenvar.js): standard
// input feeds the engine's input (src/web/input.js), and an interrupt does
// not end the engine, as it does not end the native ones.

// The program's name, as its messages print it: the command that started
// it (BUILD/node/engine-wasm says), not the script node runs.
if (process.env['BRENVAR_PROGRAM']) Module['thisProgram'] = process.env['BRENVAR_PROGRAM'];
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  var input = Module['brenvarInput'];
  process.stdin.on('data', function(data) { input.push(new Uint8Array(data)); });
  process.stdin.on('end', function() { input.end(); });
  process.stdin.on('error', function() { input.end(); });
  process.on('SIGINT', function() {});
  // Files are opened by node, which emscripten asks without O_NONBLOCK; the
  // book's open needs it (a named pipe without a writer must not block the
  // engine: book/book.cpp opens without blocking, then takes regular files only).
  var O_NONBLOCK = 2048;  // musl's, as the program passes it
  var flagsForNode = NODEFS.flagsForNode;
  NODEFS.flagsForNode = function(flags) {
    return flagsForNode(flags) | (flags & O_NONBLOCK ? require('fs').constants.O_NONBLOCK : 0);
  };
}]);
