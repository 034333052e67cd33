// The node program's start (prepended to build/node/brenvar.js): standard
// input feeds the engine's input (src/web/input.js), and an interrupt does
// not end the engine, as it does not end the native ones.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  var input = Module['brenvarInput'];
  process.stdin.on('data', function(data) { input.push(new Uint8Array(data)); });
  process.stdin.on('end', function() { input.end(); });
  process.stdin.on('error', function() { input.end(); });
  process.on('SIGINT', function() {});
}]);
