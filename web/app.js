// The page: a board to play on or analyse with, the engine in a worker, the
// game's record. One record of state below; every change of it ends in
// render(), which draws the board and the panels from it.
import { Chessground } from './vendor/chessground/chessground.js';
import { Chess } from './vendor/chess.js/chess.js';
import { Engine } from './engine.js';
import { checkFen, looksLikePgn, parseInfo, pvToSan, readPgn, uciToMove, whiteScoreText } from './notation.js';

const START_FEN = new Chess().fen();
// The smallest table the page asks for; below it the engine is not worth
// running, and a failure to start is shown instead.
const MIN_HASH_MB = 16;
// The engine's bench can take minutes in a slow browser.
const BENCH_GUARD_MS = 20 * 60_000;
// Lines of the engine's output kept for the page's log.
const LOG_LINES = 400;

const $ = (id) => document.getElementById(id);

const state = {
  startFen: START_FEN,
  moves: [], // { uci, san, from, to }
  ply: 0, // the position shown is the one after moves[0 .. ply)
  mode: 'analysis', // 'analysis', or the colour the person plays: 'w' / 'b'
  orientation: 'white',
  strength: 'full',
  time: { kind: 'move', ms: 2000 },
  clock: null, // { w, b: ms left; inc: ms; turn: 'w'|'b'|null; since: ms }
  timeResult: null, // the game's end by a clock, which the board cannot tell
  gameId: 0,
  engineReady: false,
  engineFailure: null,
  hashMb: null,
  thinking: null, // the engine's search of its move
  analysing: false,
  analysisFen: null,
  lines: [],
  analysisNote: '',
  book: null, // { name, data: ArrayBuffer } of the opening book loaded, if any
  pendingPromotion: null,
  fenMessage: { text: '', error: false },
  benchText: '',
};

// The UCI traffic, for the page's log and for the browser test.
const log = [];
// What the browser test reads: the log, the state, the engine (to inject
// a failure as the worker would send it) and a summary of the game.
window.brenvarPage = {
  log,
  state,
  engine: () => engine,
  snapshot: () => ({
    fen: chessAt(state.ply).fen(),
    ply: state.ply,
    moves: state.moves.map((m) => m.uci),
    end: gameEnd(),
    thinking: state.thinking !== null,
    ready: state.engineReady,
    analysing: state.analysing,
    analysisFen: state.analysisFen,
    lines: state.lines.filter(Boolean).map((l) => ({ depth: l.info.depth, pv: l.info.pv, fen: l.fen })),
  }),
};

let engine = null;
let ground = null;
const applied = new Map(); // engine option -> the value last sent

// ---- The game ------------------------------------------------------------

// The position after the first ply moves, replayed from the start so that
// chess.js sees the history (repetitions, the fifty-move count).
function chessAt(ply) {
  const chess = new Chess(state.startFen);
  for (let i = 0; i < ply; i++) chess.move(uciToMove(state.moves[i].uci));
  return chess;
}

// The "position" command of the game up to ply, with every move, so that
// the engine sees the repetitions as well.
function uciPosition(ply) {
  const base = state.startFen === START_FEN ? 'position startpos' : `position fen ${state.startFen}`;
  const moves = state.moves.slice(0, ply).map((m) => m.uci);
  return moves.length ? `${base} moves ${moves.join(' ')}` : base;
}

const colourName = (c) => (c === 'w' ? 'White' : 'Black');
const other = (c) => (c === 'w' ? 'b' : 'w');

// How the game stands after ply by the rules: null while it goes on, else
// { text, result } with the PGN result.
function rulesEnd(chess) {
  if (chess.isCheckmate()) {
    const winner = other(chess.turn());
    return { text: `Checkmate: ${colourName(winner)} wins`, result: winner === 'w' ? '1-0' : '0-1' };
  }
  if (chess.isStalemate()) return { text: `Stalemate: ${colourName(chess.turn())} has no move; a draw`, result: '1/2-1/2' };
  if (chess.isInsufficientMaterial()) return { text: 'Draw: neither side has the material to mate', result: '1/2-1/2' };
  if (chess.isThreefoldRepetition()) return { text: 'Draw by threefold repetition', result: '1/2-1/2' };
  if (chess.isDrawByFiftyMoves()) return { text: 'Draw by the fifty-move rule', result: '1/2-1/2' };
  return null;
}

// The end of the game as a whole (its last position, or a clock).
function gameEnd() {
  return state.timeResult || rulesEnd(chessAt(state.moves.length));
}

const playing = () => state.mode !== 'analysis';
const atEnd = () => state.ply === state.moves.length;

function engineToMove() {
  return playing() && atEnd() && !gameEnd() && chessAt(state.ply).turn() !== state.mode;
}

// Whether the person may move a piece on the shown position.
function personMayMove() {
  if (state.pendingPromotion) return false;
  if (!playing()) return !rulesEnd(chessAt(state.ply));
  return atEnd() && !gameEnd() && chessAt(state.ply).turn() === state.mode && !state.thinking;
}

// Plays uci on the shown position; on the analysis board a move in the
// middle of the game replaces the moves after it.
function playMove(uci) {
  const chess = chessAt(state.ply);
  const move = chess.move(uciToMove(uci));
  state.moves = state.moves.slice(0, state.ply);
  state.moves.push({ uci, san: move.san, from: move.from, to: move.to });
  state.ply = state.moves.length;
  clockAfterMove(move.color);
  afterPositionChange();
}

function afterPositionChange() {
  const end = gameEnd();
  if (end && state.clock) state.clock.turn = null;
  render();
  if (engineToMove() && state.engineReady) engineMove();
  if (state.analysing) runAnalysis();
}

// ---- The clock -------------------------------------------------------------

function newClock() {
  if (state.time.kind !== 'clock') return null;
  const turn = playing() && !gameEnd() ? chessAt(state.moves.length).turn() : null;
  return { w: state.time.base, b: state.time.base, inc: state.time.inc, turn, since: performance.now() };
}

function clockAfterMove(mover) {
  const clock = state.clock;
  if (!clock || clock.turn !== mover) return;
  const now = performance.now();
  clock[mover] = Math.max(0, clock[mover] - (now - clock.since)) + clock.inc;
  clock.turn = other(mover);
  clock.since = now;
}

function clockLeft(colour) {
  const clock = state.clock;
  let left = clock[colour];
  if (clock.turn === colour) left -= performance.now() - clock.since;
  return Math.max(0, left);
}

// A side whose time ran out loses, unless the other side cannot mate at
// all (a bare king, or a king with one minor piece).
function checkFlag() {
  const clock = state.clock;
  if (!clock || !clock.turn || clockLeft(clock.turn) > 0) return;
  const loser = clock.turn;
  clock[loser] = 0;
  clock.turn = null;
  const winner = other(loser);
  const pieces = chessAt(state.moves.length).board().flat().filter((p) => p && p.color === winner && p.type !== 'k');
  const cannotMate = pieces.length === 0 || (pieces.length === 1 && ['b', 'n'].includes(pieces[0].type));
  state.timeResult = cannotMate
    ? { text: `${colourName(loser)}'s time ran out, but ${colourName(winner)} cannot mate: a draw`, result: '1/2-1/2' }
    : { text: `${colourName(loser)} lost on time`, result: winner === 'w' ? '1-0' : '0-1' };
  if (state.thinking) engine.cancelAll();
  state.thinking = null;
  render();
}

function formatClock(ms) {
  const tenths = Math.floor(ms / 100);
  const minutes = Math.floor(tenths / 600);
  const seconds = Math.floor(tenths / 10) % 60;
  const text = `${minutes}:${String(seconds).padStart(2, '0')}`;
  return ms < 10_000 ? `${text}.${tenths % 10}` : text;
}

function renderClocks() {
  const show = state.clock !== null && playing();
  for (const id of ['clock-top', 'clock-bottom']) $(id).hidden = !show;
  if (!show) return;
  const bottom = state.orientation === 'white' ? 'w' : 'b';
  for (const [id, colour] of [['clock-bottom', bottom], ['clock-top', other(bottom)]]) {
    const el = $(id);
    el.textContent = `${colourName(colour)} ${formatClock(clockLeft(colour))}`;
    el.classList.toggle('running', state.clock.turn === colour);
  }
}

setInterval(() => {
  if (state.clock && state.clock.turn && playing()) {
    checkFlag();
    renderClocks();
  }
}, 100);

// ---- The engine's moves --------------------------------------------------

function setOption(name, value) {
  if (applied.get(name) === value) return;
  applied.set(name, value);
  engine.setOption(name, value);
}

function engineMove() {
  if (state.thinking || !state.engineReady) return;
  const gameId = state.gameId;
  const ply = state.moves.length;
  const level = state.strength !== 'full';
  setOption('MultiPV', 1);
  if (state.book) setOption('OwnBook', 'true');
  setOption('UCI_LimitStrength', level ? 'true' : 'false');
  if (level) setOption('UCI_Elo', state.strength);
  let go;
  let budgetMs;
  if (state.time.kind === 'move') {
    go = `go movetime ${state.time.ms}`;
    budgetMs = state.time.ms;
  } else {
    const c = state.clock;
    const turn = chessAt(ply).turn();
    budgetMs = clockLeft(turn);
    go = `go wtime ${Math.round(clockLeft('w'))} btime ${Math.round(clockLeft('b'))} winc ${c.inc} binc ${c.inc}`;
  }
  state.thinking = engine.search({
    position: uciPosition(ply),
    go,
    budgetMs,
    onInfo: (line) => {
      const info = parseInfo(line);
      if (info && info.depth) $('status').textContent = `The engine is thinking… depth ${info.depth}`;
    },
    onBestmove: (move) => {
      state.thinking = null;
      if (gameId !== state.gameId || state.moves.length !== ply || gameEnd()) return;
      const chess = chessAt(ply);
      const legal = chess.moves({ verbose: true }).some((m) => m.lan === move);
      if (!legal) {
        engine.fail(`it played "${move}", which is not a legal move in ${chess.fen()}`);
        return;
      }
      if (state.ply !== ply) state.ply = ply; // a look back ends when the engine moves
      playMove(move);
    },
  });
  render();
}

// ---- Analysis --------------------------------------------------------------

const analysisAllowed = () => !playing() || gameEnd() !== null;

function startAnalysis() {
  if (!analysisAllowed() || !state.engineReady) return;
  state.analysing = true;
  runAnalysis();
}

// Searches the shown position until "stop"; a new position replaces the
// search (the engine stops the old one first).
function runAnalysis() {
  const chess = chessAt(state.ply);
  state.lines = [];
  state.analysisFen = chess.fen();
  const end = rulesEnd(chess);
  if (end) {
    state.analysisNote = `Nothing to analyse, the game is over: ${end.text}.`;
    engine.cancelAll();
    render();
    return;
  }
  state.analysisNote = '';
  if (!state.engineReady) return render();
  // The analysis searches every position, book or not.
  if (state.book) setOption('OwnBook', 'false');
  setOption('UCI_LimitStrength', 'false');
  setOption('MultiPV', Number($('multipv').value));
  const fen = state.analysisFen;
  const turn = chess.turn();
  engine.search({
    position: uciPosition(state.ply),
    go: 'go infinite',
    onInfo: (line) => {
      const info = parseInfo(line);
      if (!info || info.pv.length === 0) return;
      state.lines[info.multipv - 1] = { info, fen, turn };
      scheduleRenderLines();
    },
    onBestmove: (move) => {
      state.analysing = false;
      const best = move && move !== '0000' && move !== '(none)' ? pvToSan(fen, [move]) : '';
      state.analysisNote = best ? `Stopped. The engine's best move: ${best}` : 'Stopped.';
      render();
    },
  });
  render();
}

// Stops the analysis: the engine's bestmove ends it (onBestmove above);
// with no search running (a finished game shown) it ends at once.
function stopAnalysis() {
  if (!state.analysing) return;
  if (engine && engine.job && engine.job.kind === 'search' && !engine.job.cancelled) {
    engine.stop();
  } else {
    state.analysing = false;
    render();
  }
}

let linesScheduled = false;
function scheduleRenderLines() {
  if (linesScheduled) return;
  linesScheduled = true;
  requestAnimationFrame(() => {
    linesScheduled = false;
    renderLines();
    renderArrows();
    renderGauge();
  });
}

function renderLines() {
  const list = $('lines');
  list.replaceChildren();
  const first = state.lines[0];
  $('analysis-head').textContent = first
    ? `depth ${first.info.depth}` + (first.info.nodes ? ` · ${formatCount(first.info.nodes)} nodes` : '') +
      (first.info.nps ? ` · ${formatCount(first.info.nps)} nodes/s` : '')
    : state.analysing ? 'Analysing…' : '';
  for (const line of state.lines) {
    if (!line) continue;
    const li = document.createElement('li');
    const score = document.createElement('span');
    score.className = 'score';
    score.textContent = whiteScoreText(line.info, line.turn) + (line.info.bound ? (line.info.bound === 'lowerbound' ? '≥' : '≤') : '');
    const depth = document.createElement('span');
    depth.className = 'depth';
    depth.textContent = `d${line.info.depth}`;
    const pv = document.createElement('span');
    pv.className = 'pv';
    pv.textContent = pvToSan(line.fen, line.info.pv);
    li.append(score, depth, pv);
    list.append(li);
  }
  $('analysis-note').textContent = state.analysisNote;
}

function formatCount(n) {
  if (n >= 1e6) return `${(n / 1e6).toFixed(1)} M`;
  if (n >= 1e3) return `${(n / 1e3).toFixed(0)} k`;
  return String(n);
}

// White's share of the game from the best line's score, for the gauge: a
// logistic curve of the centipawns (55% at +0.50, 68% at +2.00, 86% at
// +5.00), a mate all of it.
function whiteShare(line) {
  const sign = line.turn === 'w' ? 1 : -1;
  if (line.info.mate !== undefined) {
    if (line.info.mate === 0) return sign > 0 ? 0 : 100;
    return sign * line.info.mate > 0 ? 100 : 0;
  }
  const cp = sign * line.info.cp;
  return 100 / (1 + Math.exp(-0.00368208 * cp));
}

function renderGauge() {
  const gauge = $('gauge');
  const line = state.lines[0];
  const shown = Boolean(line) && line.fen === chessAt(state.ply).fen();
  gauge.classList.toggle('shown', shown);
  gauge.classList.toggle('flipped', state.orientation === 'black');
  $('gauge-white').style.height = shown ? `${whiteShare(line).toFixed(1)}%` : '50%';
}

// The best line's first move as an arrow, the other lines' fainter.
function renderArrows() {
  const shapes = [];
  if (state.analysing && state.analysisFen === chessAt(state.ply).fen()) {
    state.lines.forEach((line, i) => {
      if (!line || !line.info.pv[0]) return;
      const m = line.info.pv[0];
      shapes.push({ orig: m.slice(0, 2), dest: m.slice(2, 4), brush: i === 0 ? 'paleBlue' : 'paleGrey' });
    });
  }
  ground.setAutoShapes(shapes.reverse());
}

// ---- Drawing -------------------------------------------------------------

function dests(chess) {
  const map = new Map();
  for (const m of chess.moves({ verbose: true })) {
    if (!map.has(m.from)) map.set(m.from, []);
    map.get(m.from).push(m.to);
  }
  return map;
}

function render() {
  const chess = chessAt(state.ply);
  const turn = chess.turn() === 'w' ? 'white' : 'black';
  const last = state.ply > 0 ? state.moves[state.ply - 1] : null;
  const mayMove = personMayMove();
  ground.set({
    fen: chess.fen(),
    orientation: state.orientation,
    turnColor: turn,
    check: chess.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: { color: mayMove ? turn : undefined, dests: mayMove ? dests(chess) : new Map() },
  });
  if (!last) ground.set({ lastMove: undefined });
  renderStatus(chess);
  renderClocks();
  renderMoves();
  renderLines();
  renderArrows();
  renderGauge();
  $('fen').value = chess.fen();
  $('pgn').value = pgn();
  $('fen-message').textContent = state.fenMessage.text;
  $('fen-message').classList.toggle('error', state.fenMessage.error);
  $('mode').value = state.mode;
  $('analyse').disabled = state.analysing || !analysisAllowed() || !state.engineReady;
  $('stop').disabled = !state.analysing;
  $('takeback').disabled = state.moves.length === 0;
  $('back').disabled = $('first').disabled = state.ply === 0;
  $('forward').disabled = $('last').disabled = atEnd();
  $('bench').disabled = !state.engineReady || state.thinking !== null;
  $('bench-result').textContent = state.benchText;
  document.body.dataset.engine = state.engineFailure ? 'failed' : !state.engineReady ? 'starting' : state.thinking ? 'thinking' : state.analysing ? 'analysing' : 'ready';
  document.body.dataset.analysing = String(state.analysing);
  $('failure').hidden = !state.engineFailure;
  $('failure-text').textContent = state.engineFailure || '';
  $('engine-status').textContent = state.engineFailure ? 'The engine stopped.' : !state.engineReady ? 'The engine is loading…' : 'The engine is ready.';
  $('engine-info').textContent = engineInfoText();
  keepBoardMeasured();
}

// Chessground measures the board once and finds squares under the pointer
// by those bounds; when the page moves the board (the clocks or the
// failure message appear above it), it must measure anew.
let boardPlace = null;
function keepBoardMeasured() {
  const r = $('board').getBoundingClientRect();
  const place = `${r.left + window.scrollX},${r.top + window.scrollY},${r.width}`;
  if (boardPlace !== null && place !== boardPlace) ground.redrawAll();
  boardPlace = place;
}

function renderStatus(chess) {
  let text;
  const end = gameEnd();
  if (!atEnd()) {
    const r = rulesEnd(chess);
    text = r ? r.text : `${colourName(chess.turn())} to move`;
    text += ` (move ${state.ply} of ${state.moves.length}; » returns to the game)`;
  } else if (end) {
    text = `${end.text}. ${end.result}`;
  } else if (state.thinking) {
    text = 'The engine is thinking…';
  } else if (playing()) {
    text = chess.turn() === state.mode ? `Your move (${colourName(state.mode)})` : 'The engine is to move';
    if (chess.inCheck()) text += ': check';
  } else {
    text = `${colourName(chess.turn())} to move${chess.inCheck() ? ': check' : ''}`;
  }
  $('status').textContent = text;
}

function renderMoves() {
  const list = $('moves');
  list.replaceChildren();
  const start = new Chess(state.startFen);
  let number = start.moveNumber();
  let colour = start.turn();
  let li = null;
  state.moves.forEach((move, i) => {
    if (colour === 'w' || li === null) {
      li = document.createElement('li');
      const n = document.createElement('span');
      n.className = 'number';
      n.textContent = colour === 'w' ? `${number}.` : `${number}…`;
      li.append(n);
      list.append(li);
    }
    const span = document.createElement('span');
    span.className = 'move';
    span.textContent = move.san;
    span.dataset.ply = String(i + 1);
    if (i + 1 === state.ply) span.classList.add('current');
    li.append(span);
    if (colour === 'b') number++;
    colour = other(colour);
  });
  // The current move kept in sight inside the list (scrollIntoView would
  // scroll the whole page away from the board).
  const current = list.querySelector('.current');
  if (current) {
    const top = current.offsetTop;
    const bottom = top + current.offsetHeight;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
  }
}

function pgn() {
  const chess = chessAt(state.moves.length);
  const now = new Date();
  const date = `${now.getFullYear()}.${String(now.getMonth() + 1).padStart(2, '0')}.${String(now.getDate()).padStart(2, '0')}`;
  const engineName = state.strength === 'full' ? 'Brenvar' : `Brenvar (Elo ${state.strength})`;
  chess.setHeader('Event', playing() ? 'Game against Brenvar' : 'Analysis');
  chess.setHeader('Site', 'Brenvar web page');
  chess.setHeader('Date', date);
  chess.setHeader('White', state.mode === 'w' ? 'You' : state.mode === 'b' ? engineName : '?');
  chess.setHeader('Black', state.mode === 'b' ? 'You' : state.mode === 'w' ? engineName : '?');
  const end = gameEnd();
  chess.setHeader('Result', end ? end.result : '*');
  if (state.time.kind === 'clock' && playing()) chess.setHeader('TimeControl', `${state.time.base / 1000}+${state.time.inc / 1000}`);
  let text = chess.pgn();
  if (end && !/(1-0|0-1|1\/2-1\/2)\s*$/.test(text)) text += ` ${end.result}`;
  return text;
}

function engineInfoText() {
  const isolated = window.crossOriginIsolated === true;
  const variant = engine && engine.variant;
  const build = (isolated ? 'cross-origin isolated' : 'not cross-origin isolated') +
    (variant === 'sab' ? ': the SharedArrayBuffer build' : variant === 'asyncify' ? ': the portable build' : '');
  const memory = navigator.deviceMemory !== undefined ? `${navigator.deviceMemory} GB of device memory` : 'the device memory is not told';
  const hash = state.hashMb ? `Table ${state.hashMb} MB (${memory})` : memory;
  return `${hash}; ${build}.`;
}

// ---- Engine start, failure and restart -------------------------------------

// The table size from the device's memory (navigator.deviceMemory, in GB,
// where the browser tells it), halved until the browser grants a memory of
// that size beside the engine's own.
function chooseHash(maxMb) {
  const gb = navigator.deviceMemory;
  let mb = gb === undefined ? 64 : gb >= 8 ? 256 : gb >= 4 ? 128 : gb >= 2 ? 64 : gb >= 1 ? 32 : MIN_HASH_MB;
  mb = Math.min(mb, maxMb);
  while (mb > MIN_HASH_MB && !browserGrants(mb + 64)) mb /= 2;
  return Math.max(mb, MIN_HASH_MB);
}

function browserGrants(mb) {
  try {
    new WebAssembly.Memory({ initial: mb * 16, maximum: mb * 16 });
    return true;
  } catch {
    return false;
  }
}

function addLog(dir, line) {
  log.push(`${dir} ${line}`);
  if (log.length > 5000) log.splice(0, log.length - 5000);
  const pre = $('log');
  pre.textContent = log.slice(-LOG_LINES).join('\n');
}

async function startEngine(hashLimit = Infinity) {
  state.engineReady = false;
  state.engineFailure = null;
  applied.clear();
  render();
  engine = new Engine('engine-worker.js', {
    line: addLog,
    failure: (text) => engineFailed(text),
  });
  let hash = null;
  try {
    await engine.start((options) => {
      const max = Number(options.get('Hash')?.max ?? 1024);
      hash = chooseHash(Math.min(max, hashLimit));
      return new Map([['Hash', hash]]);
    });
  } catch (e) {
    // A table the engine could not allocate: try once more with half.
    if (hash !== null && hash > MIN_HASH_MB && state.engineFailure) {
      console.warn(`The engine did not start with a ${hash} MB table; trying ${hash / 2} MB`);
      engine.terminate();
      return startEngine(hash / 2);
    }
    return;
  }
  state.hashMb = hash;
  state.engineReady = true;
  if (state.book) giveBook();
  render();
  if (engineToMove()) engineMove();
  if (state.analysing) runAnalysis();
}

// The book goes into the engine's own files as book.bin, which the option
// Book File names; a restarted engine gets it again.
function giveBook() {
  engine.sendFile('book.bin', state.book.data);
  applied.delete('OwnBook');
  engine.setOption('Book File', 'book.bin');
}

async function loadBook(file) {
  if (!file) return;
  const data = await file.arrayBuffer();
  if (data.byteLength === 0 || data.byteLength % 16 !== 0) {
    $('book-info').textContent = `${file.name} is not a Polyglot book (its entries are 16 bytes each). No book is used.`;
    return;
  }
  state.book = { name: file.name, data };
  const entries = data.byteLength / 16;
  $('book-info').textContent = `The engine plays from ${file.name} (${entries} ${entries === 1 ? 'entry' : 'entries'}) while the book has a move; the analysis does not use it.`;
  if (state.engineReady) giveBook();
}

function engineFailed(text) {
  console.error(`The engine stopped: ${text}`);
  state.engineFailure = text;
  state.engineReady = false;
  state.thinking = null;
  render();
}

function restartEngine() {
  if (engine) engine.terminate();
  state.thinking = null;
  startEngine();
}

// ---- Controls --------------------------------------------------------------

function goToPly(ply) {
  ply = Math.max(0, Math.min(state.moves.length, ply));
  if (ply === state.ply) return;
  state.ply = ply;
  state.pendingPromotion = null;
  $('promotion').hidden = true;
  render();
  if (state.analysing) runAnalysis();
}

function readTime() {
  const [kind, a, b] = $('time').value.split(':');
  state.time = kind === 'move' ? { kind: 'move', ms: Number(a) } : { kind: 'clock', base: Number(a) * 1000, inc: Number(b) * 1000 };
}

// Everything about the game before it starts anew: the engine's search
// dropped, the clock set, the engine told.
function resetGame(startFen) {
  state.gameId++;
  if (engine) engine.cancelAll();
  state.thinking = null;
  state.startFen = startFen;
  state.moves = [];
  state.ply = 0;
  state.timeResult = null;
  state.pendingPromotion = null;
  $('promotion').hidden = true;
  state.clock = newClock();
  if (engine && state.engineReady) engine.newGame();
}

function newGame() {
  state.mode = $('mode').value;
  state.strength = $('strength').value;
  readTime();
  if (playing()) {
    state.orientation = state.mode === 'w' ? 'white' : 'black';
    state.analysing = false;
  }
  resetGame(START_FEN);
  state.fenMessage = { text: '', error: false };
  afterPositionChange();
}

function changeMode() {
  const mode = $('mode').value;
  if (mode === state.mode) return;
  state.mode = mode;
  state.gameId++;
  if (engine) engine.cancelAll();
  state.thinking = null;
  if (playing()) {
    // A game from the shown position: the moves after it are dropped.
    state.moves = state.moves.slice(0, state.ply);
    state.orientation = mode === 'w' ? 'white' : 'black';
    state.analysing = false;
    state.timeResult = null;
    state.clock = newClock();
  }
  afterPositionChange();
}

function takeBack() {
  if (state.moves.length === 0) return;
  state.gameId++;
  if (engine) engine.cancelAll();
  state.thinking = null;
  state.timeResult = null;
  let count = 1;
  if (playing()) {
    // Back to the person's own turn, before their last move.
    const last = chessAt(state.moves.length).turn();
    count = last === state.mode ? 2 : 1;
    count = Math.min(count, state.moves.length);
  }
  state.moves = state.moves.slice(0, state.moves.length - count);
  state.ply = state.moves.length;
  if (state.clock) {
    state.clock.turn = playing() ? chessAt(state.ply).turn() : null;
    state.clock.since = performance.now();
  }
  afterPositionChange();
}

// A pasted FEN sets up a position; a pasted PGN a game, shown at its end.
// Either is read whole before anything changes, and refused in words.
function loadText() {
  const text = $('fen-input').value;
  const game = looksLikePgn(text);
  const verdict = game ? readPgn(text) : checkFen(text);
  if (verdict.error) {
    const reason = verdict.error.replace(/\.$/, '');
    const what = game ? 'Not a game that can be read' : 'Not a position that can be set up';
    state.fenMessage = { text: `${what}: ${reason}. The board is unchanged.`, error: true };
    render();
    return;
  }
  if (game) {
    resetGame(verdict.startFen);
    state.moves = verdict.moves;
    state.ply = state.moves.length;
    state.clock = newClock();
    state.fenMessage = { text: `Game read: ${state.moves.length} moves.`, error: false };
  } else {
    resetGame(verdict.fen);
    state.fenMessage = { text: 'Position set up.', error: false };
  }
  afterPositionChange();
}

async function copyText(text, button) {
  const label = button.textContent;
  try {
    await navigator.clipboard.writeText(text);
    button.textContent = 'Copied';
  } catch {
    button.textContent = 'Select and copy by hand';
  }
  setTimeout(() => { button.textContent = label; }, 1500);
}

async function runBench() {
  const wasAnalysing = state.analysing;
  if (wasAnalysing) engine.cancelAll();
  state.analysing = false;
  state.benchText = 'Running…';
  render();
  try {
    const lines = await engine.command('bench', (line) => /\d+\s+nodes\s+\d+\s+nps/.test(line), BENCH_GUARD_MS);
    const m = lines[lines.length - 1].match(/(\d+)\s+nodes\s+(\d+)\s+nps/);
    state.benchText = `${Number(m[1]).toLocaleString('en')} nodes, ${Number(m[2]).toLocaleString('en')} nodes/s`;
  } catch (e) {
    state.benchText = `Not finished: ${e.message}`;
  }
  // The benchmark leaves its own table size behind.
  applied.clear();
  if (state.engineReady) engine.setOption('Hash', state.hashMb);
  render();
}

function onBoardMove(orig, dest) {
  const chess = chessAt(state.ply);
  const candidates = chess.moves({ verbose: true }).filter((m) => m.from === orig && m.to === dest);
  if (candidates.length === 0) return render();
  if (candidates.some((m) => m.promotion)) {
    askPromotion(orig, dest, chess.turn());
    return;
  }
  playMove(orig + dest);
}

function askPromotion(orig, dest, colour) {
  state.pendingPromotion = { orig, dest };
  const box = $('promotion');
  for (const piece of box.querySelectorAll('piece')) {
    piece.classList.toggle('white', colour === 'w');
    piece.classList.toggle('black', colour === 'b');
  }
  box.hidden = false;
  ground.set({ movable: { color: undefined } });
}

function choosePromotion(piece) {
  const pending = state.pendingPromotion;
  state.pendingPromotion = null;
  $('promotion').hidden = true;
  if (!pending || !piece) return render();
  playMove(pending.orig + pending.dest + piece);
}

function init() {
  ground = Chessground($('board'), {
    orientation: state.orientation,
    movable: { free: false, showDests: true, events: { after: onBoardMove } },
    premovable: { enabled: false },
    highlight: { lastMove: true, check: true },
    animation: { enabled: true, duration: 150 },
    drawable: { enabled: true },
  });
  $('flip').onclick = () => {
    state.orientation = state.orientation === 'white' ? 'black' : 'white';
    render();
  };
  $('first').onclick = () => goToPly(0);
  $('back').onclick = () => goToPly(state.ply - 1);
  $('forward').onclick = () => goToPly(state.ply + 1);
  $('last').onclick = () => goToPly(state.moves.length);
  $('takeback').onclick = takeBack;
  $('new-game').onclick = newGame;
  $('mode').onchange = changeMode;
  $('strength').onchange = () => { state.strength = $('strength').value; render(); };
  $('time').onchange = () => {
    readTime();
    state.clock = newClock();
    render();
  };
  $('analyse').onclick = startAnalysis;
  $('stop').onclick = stopAnalysis;
  $('multipv').onchange = () => { if (state.analysing) runAnalysis(); };
  $('load-fen').onclick = loadText;
  $('fen-input').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault();
      loadText();
    }
  });
  $('copy-fen').onclick = (e) => copyText($('fen').value, e.target);
  $('copy-pgn').onclick = (e) => copyText($('pgn').value, e.target);
  $('restart').onclick = restartEngine;
  $('bench').onclick = runBench;
  $('book').onchange = (e) => loadBook(e.target.files[0]);
  $('moves').onclick = (e) => {
    const ply = e.target.dataset && e.target.dataset.ply;
    if (ply) goToPly(Number(ply));
  };
  $('promotion').onclick = (e) => {
    const button = e.target.closest('button');
    if (button) choosePromotion(button.dataset.piece);
  };
  document.addEventListener('keydown', (e) => {
    if (e.target.closest('input, textarea, select')) return;
    if (e.key === 'ArrowLeft') goToPly(state.ply - 1);
    else if (e.key === 'ArrowRight') goToPly(state.ply + 1);
    else if (e.key === 'Home') goToPly(0);
    else if (e.key === 'End') goToPly(state.moves.length);
    else if (e.key === 'f') $('flip').click();
  });
  readTime();
  render();
  startEngine();
}

init();
