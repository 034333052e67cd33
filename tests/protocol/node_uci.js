// Drives the engine through npm's node-uci client, as a Node.js program
// would, and writes one JSON line per step to standard output for
// node_uci.test.py to check: what was asked, how long it took, and what
// node-uci made of the answer (its id and options, best moves, info lines).
//
//   node node_uci.js NODE_MODULES_DIR ENGINE
//
// A step that gets no answer within STEP_LIMIT_MS is written with
// "error": "no answer", and the run ends there.
'use strict';

const path = require('path');
const { Engine } = require(path.join(process.argv[2], 'node-uci'));

const ENGINE = process.argv[3];
const STEP_LIMIT_MS = 30000;
const START = 'startpos';
const MATE_IN_ONE = '7k/5Q2/6K1/8/8/8/8/8 w - - 0 1';
// The self-played game: this many half-moves under a clock.
const GAME_PLIES = 12;

function emit(record) {
  process.stdout.write(JSON.stringify(record) + '\n');
}

// The step's promise, or a rejection when it takes longer than the limit.
function limited(promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('no answer')), STEP_LIMIT_MS);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Runs one step and records it with its duration; returns what the step
// returned. A failed step ends the run.
async function step(name, fields, run) {
  const started = Date.now();
  try {
    const result = await limited(run());
    emit(Object.assign({ step: name, ms: Date.now() - started }, fields, result || {}));
    return result;
  } catch (error) {
    emit(Object.assign({ step: name, ms: Date.now() - started, error: String(error.message || error) }, fields));
    throw error;
  }
}

// What a search answered: node-uci's best move, ponder move and info lines.
function searched(result) {
  return { bestmove: result.bestmove, ponder: result.ponder || null, info: result.info };
}

async function main() {
  const engine = new Engine(ENGINE);
  await step('init', {}, async () => {
    await engine.init();
    return { id: engine.id, options: Array.from(engine.options.keys ? engine.options.keys() : Object.keys(engine.options)) };
  });
  await step('isready', {}, async () => { await engine.isready(); });
  await step('setoption', { name: 'Hash', value: '16' }, async () => { await engine.setoption('Hash', '16'); });
  await step('ucinewgame', {}, async () => { await engine.ucinewgame(); await engine.isready(); });

  const searches = [
    { position: START, moves: [], go: { depth: 4 } },
    { position: MATE_IN_ONE, moves: [], go: { depth: 2 } },
    { position: START, moves: ['e2e4', 'e7e5', 'g1f3'], go: { movetime: 300 } },
  ];
  for (const search of searches) {
    await step('go', search, async () => {
      await engine.position(search.position, search.moves);
      return searched(await engine.go(search.go));
    });
  }

  await step('go infinite', { position: START, moves: ['d2d4'], go: { infinite: true } }, async () => {
    await engine.position(START, ['d2d4']);
    const seen = [];
    const early = [];
    const emitter = engine.goInfinite({});
    emitter.on('data', (data) => { (typeof data === 'string' ? early : seen).push(data); });
    // Half a second of search, and longer until the first info line has
    // come (a loaded machine may take longer to show one): "stop" then
    // ends a search that has shown something, on any machine.
    const started = Date.now();
    while (Date.now() - started < 500 || (seen.length === 0 && Date.now() - started < STEP_LIMIT_MS / 2)) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    // "seen": info lines while it searched; "early": best moves before "stop".
    return Object.assign(searched(await engine.stop()), { seen: seen.length, early });
  });

  // A game against itself, from the start, each move under a clock.
  const moves = [];
  let clock = { wtime: 10000, btime: 10000, winc: 100, binc: 100 };
  for (let ply = 0; ply < GAME_PLIES; ply++) {
    const { bestmove } = await step('game', { position: START, moves: moves.slice(), go: clock }, async () => {
      await engine.position(START, moves);
      const started = Date.now();
      const result = await engine.go(clock);
      const side = ply % 2 === 0 ? 'wtime' : 'btime';
      const inc = ply % 2 === 0 ? 'winc' : 'binc';
      clock = Object.assign({}, clock, { [side]: Math.max(1, clock[side] - (Date.now() - started) + clock[inc]) });
      return searched(result);
    });
    if (!bestmove || bestmove === '0000') break;
    moves.push(bestmove);
  }
  await step('quit', {}, async () => { await engine.quit(); });
}

main().then(() => process.exit(0), () => process.exit(0));
