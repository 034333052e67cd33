// The engine's web page in a real browser: Debian's Chromium, headless,
// driven by playwright-core, against the page on a loopback server.
//
//   node tests/web/page_check.mjs --url URL --isolated yes|no --npm DIR
//        --signature N --artefacts DIR --name NAME [--chromium PATH]
//
// DIR/node_modules holds playwright-core and chess.js (web/package-lock.json).
// It checks, on one page load, with chess.js in this process as the judge of
// every move:
//  - crossOriginIsolated is what the server's headers make it;
//  - two games against the engine played by clicks (and a drag), as White
//    at a level with a time per move and as Black at full strength on a
//    clock: every engine move, read from the UCI log, is legal in the
//    position sent with it, and the page's game is the one replayed here;
//    take back; an opening book chosen on the page;
//  - the end of a game by each rule, a promotion by the chooser, the last
//    move and a check marked, no move after the end;
//  - the FEN and the PGN copied to the clipboard;
//  - the table size chosen from the device memory (a table of cases);
//  - bad FENs and PGNs get a message and leave the game as it was; a PGN
//    is read as a game;
//  - analysis with several lines (score from White's side, SAN lines that
//    are legal), following a move on the board, then stopped (its bestmove
//    arrives); a screenshot of it is kept;
//  - an engine failure is shown and the engine restarts, and so is a
//    worker that ends without a word (found by the page's "isready");
//  - "bench" in the browser prints the signature's node count;
//  - no page error, no console error, no request off the loopback server.
// Waits have generous guards only; nothing asserts how fast anything is.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['url', 'isolated', 'npm', 'signature', 'artefacts', 'name']) {
  if (args[key] === undefined) throw new Error(`--${key} is missing`);
}
const require = createRequire(path.join(path.resolve(args.npm), 'node_modules', 'x.js'));
const { chromium } = require('playwright-core');
const { Chess } = require('chess.js');

const GUARD = { start: 180_000, move: 120_000, analysis: 180_000, bench: 1_200_000 };
const origin = new URL(args.url).origin;
const failures = [];
const problems = []; // page errors, console errors, outside requests
let expectedConsoleError = null;

function check(ok, what) {
  if (ok) console.log(`  ok: ${what}`);
  else {
    console.log(`  FAIL: ${what}`);
    failures.push(what);
  }
  return ok;
}

const browser = await chromium.launch({
  executablePath: args.chromium || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox'],
});
const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
const onConsole = (where) => (msg) => {
  if (msg.type() !== 'error') return;
  if (expectedConsoleError && msg.text().includes(expectedConsoleError)) return;
  problems.push(`console error (${where}): ${msg.text()}`);
};
page.on('console', onConsole('page'));
page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
page.on('worker', (w) => {
  if (typeof w.on === 'function') w.on('console', onConsole('worker'));
});
context.on('request', (r) => {
  const url = r.url();
  if (!url.startsWith(origin + '/') && !url.startsWith('data:') && !url.startsWith('blob:')) {
    problems.push(`a request off the loopback server: ${url}`);
  }
});

const snapshot = () => page.evaluate(() => window.brenvarPage.snapshot());
// The page draws the board and the analysis lines at the next animation
// frame: a read of them first waits (with a guard) until test(arg) holds
// in the page, and the check that follows says whether it came to hold.
const settle = (test, arg) => page.waitForFunction(test, arg, { timeout: GUARD.move, polling: 100 }).catch(() => {});
const waitFor = (fn, arg, timeout) => page.waitForFunction(fn, arg, { timeout, polling: 100 });
const waitReady = () => waitFor(() => window.brenvarPage && window.brenvarPage.snapshot().ready, null, GUARD.start);

// The middle of a square on the screen, as the board is turned.
async function squareCentre(square) {
  const box = await page.locator('#board cg-board').boundingBox();
  const orientation = await page.evaluate(() => window.brenvarPage.state.orientation);
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const col = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 7 - rank : rank;
  return { x: box.x + (col + 0.5) * box.width / 8, y: box.y + (row + 0.5) * box.height / 8 };
}

// A move made as a person makes it: a click on the piece and one on its
// square (or a drag), then the piece chosen when the pawn promotes.
async function playOnBoard(uci, { drag = false } = {}) {
  const from = await squareCentre(uci.slice(0, 2));
  const to = await squareCentre(uci.slice(2, 4));
  if (drag) {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
  } else {
    await page.mouse.click(from.x, from.y);
    await page.mouse.click(to.x, to.y);
  }
  if (uci.length > 4) {
    await page.locator(`#promotion button[data-piece="${uci[4]}"]`).click();
  }
}

async function loadFen(fen) {
  await page.fill('#fen-input', fen);
  await page.click('#load-fen');
}

// The positions the page sent with each timed "go" and the bestmove that
// answered it, from the page's UCI log.
function engineAnswers(log) {
  const answers = [];
  let position = null;
  let go = null;
  for (const entry of log) {
    const line = entry.slice(2);
    if (entry.startsWith('> position ')) position = line;
    else if (entry.startsWith('> go ')) go = line;
    else if (entry.startsWith('< bestmove ') && go && !go.includes('infinite')) {
      answers.push({ position, move: line.split(/\s+/)[1] });
      go = null;
    } else if (entry.startsWith('< bestmove ')) go = null;
  }
  return answers;
}

function boardOf(positionCommand) {
  const words = positionCommand.split(/\s+/);
  let i = 2;
  let chess;
  if (words[1] === 'startpos') chess = new Chess();
  else {
    chess = new Chess(words.slice(2, 8).join(' '));
    i = 8;
  }
  if (words[i] === 'moves') {
    for (const m of words.slice(i + 1)) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  }
  return chess;
}

// A fixed sequence of pseudo-random numbers, so that every run plays the
// same moves of its own.
let seed = 12345;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

// A game against the engine, the person's moves made on the board (the
// first by a drag, the rest by clicks) and chosen here among the legal
// ones; each position the page shows is replayed here move by move.
async function playAGame({ colour, strength, time, personMoves: most }) {
  console.log(`a game as ${colour === 'w' ? 'White' : 'Black'}, strength ${strength}, time ${time}, by clicks`);
  await page.selectOption('#mode', colour);
  await page.selectOption('#strength', strength);
  await page.selectOption('#time', time);
  await page.click('#new-game');
  const parity = colour === 'w' ? 0 : 1;
  const personToMove = ([n, p]) => {
    const s = window.brenvarPage.snapshot();
    return s.end || (!s.thinking && s.moves.length % 2 === p && s.moves.length >= n);
  };
  const orientation = await page.evaluate(() => window.brenvarPage.state.orientation);
  check(orientation === (colour === 'w' ? 'white' : 'black'), `the board is turned to the person's side (${orientation})`);
  const judge = new Chess();
  let personMoves = 0;
  for (;;) {
    await waitFor(personToMove, [judge.history().length, parity], GUARD.move);
    const s = await snapshot();
    for (const uci of s.moves.slice(judge.history().length)) {
      try {
        judge.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
      } catch {
        check(false, `the page's game has an illegal move ${uci} after ${judge.fen()}`);
        return;
      }
    }
    if (s.end || judge.isGameOver() || personMoves === most) break;
    // Moves that do not allow a mate in one, so that the games last.
    const all = judge.moves({ verbose: true });
    const safe = all.filter((m) => {
      const after = new Chess(judge.fen());
      after.move(m.lan);
      return !after.moves({ verbose: true }).some((r) => { after.move(r.lan); const mate = after.isCheckmate(); after.undo(); return mate; });
    });
    const legal = safe.length ? safe : all;
    const promotions = legal.filter((m) => m.promotion);
    const captures = legal.filter((m) => m.captured);
    const pool = promotions.length ? promotions : captures.length && random() < 0.5 ? captures : legal;
    const move = pool[Math.floor(random() * pool.length)];
    judge.move(move);
    await playOnBoard(move.lan, { drag: personMoves === 0 });
    personMoves++;
    await waitFor((n) => window.brenvarPage.snapshot().moves.length >= n, judge.history().length, GUARD.move);
  }
  const s = await snapshot();
  const replay = new Chess();
  for (const m of s.moves) replay.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  check(replay.fen() === s.fen && s.moves.join() === judge.history({ verbose: true }).map((m) => m.lan).join(),
    `the page's game (${s.moves.length} plies${s.end ? `, ${s.end.text}` : ''}) is the game replayed here`);
  check(personMoves > 0, `${personMoves} moves made by a drag and clicks`);
  if (time.startsWith('clock')) {
    const clocks = await page.$$eval('.clock', (els) => els.filter((e) => !e.hidden).map((e) => e.textContent));
    check(clocks.length === 2 && clocks.every((c) => /^(White|Black) \d+:\d\d/.test(c)), `both clocks are shown: ${clocks.join(', ')}`);
    const pgn = await page.inputValue('#pgn');
    check(pgn.includes('[TimeControl "60+1"]'), 'the PGN has the time control');
  }

  // Take back: the person's last move, and the engine's answer if it came.
  const count = s.moves.length % 2 === parity ? 2 : 1;
  await page.click('#takeback');
  const after = await snapshot();
  const back = new Chess();
  for (const m of s.moves.slice(0, s.moves.length - count)) back.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  check(after.moves.length === s.moves.length - count && after.fen === back.fen() && !after.end,
    `take back returns to the position before the person's last move (${count} plies back)`);
}

// An opening book chosen on the page: one entry, the start position's
// Polyglot key with a2a3 (a move the engine's search would not choose),
// so the engine's first move as White shows that it plays from the book.
async function openingBook() {
  console.log('an opening book chosen on the page');
  const entry = Buffer.alloc(16);
  entry.writeBigUInt64BE(0x463b96181691fc9cn, 0); // the start position
  entry.writeUInt16BE((1 << 9) | (0 << 6) | (2 << 3) | 0, 8); // a2a3: from row 1, file 0; to row 2, file 0
  entry.writeUInt16BE(1, 10);
  await page.setInputFiles('#book', { name: 'one-move.bin', mimeType: 'application/octet-stream', buffer: entry });
  await waitFor(() => /plays from one-move\.bin \(1 entry\)/.test(document.getElementById('book-info').textContent), null, GUARD.move);
  await page.selectOption('#mode', 'b');
  await page.selectOption('#time', 'move:500');
  await page.click('#new-game');
  await waitFor(() => window.brenvarPage.snapshot().moves.length === 1, null, GUARD.move);
  const first = (await snapshot()).moves[0];
  check(first === 'a2a3', `the engine's first move as White is the book's: ${first}`);
}

// Every timed search of the page (the engine's moves of both games): its
// bestmove is legal in the position sent with it.
async function engineMovesAreLegal() {
  const log = await page.evaluate(() => window.brenvarPage.log.slice());
  const answers = engineAnswers(log);
  let legalCount = 0;
  for (const { position, move } of answers) {
    const board = boardOf(position);
    if (board.moves({ verbose: true }).some((m) => m.lan === move)) legalCount++;
    else check(false, `the engine's "bestmove ${move}" is not legal after "${position}"`);
  }
  check(answers.length > 0 && legalCount === answers.length, `all ${answers.length} engine moves are legal in the position sent with them`);
  check(log.some((l) => /^> go wtime \d+ btime \d+ winc 1000 binc 1000$/.test(l)), 'the clock game gave the engine its clock');
  check(log.some((l) => l === '> go movetime 500'), 'the other game gave it a time per move');
}

// Each way a game ends by the rules, on the analysis board, where the
// person moves both sides; and a promotion by the chooser.
const RULE_CASES = [
  { name: 'checkmate', fen: '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', moves: ['a1a8'], status: /^Checkmate: White wins\. 1-0$/ },
  { name: 'stalemate', fen: '7k/5Q2/8/8/8/8/8/K7 w - - 0 1', moves: ['f7g6'], status: /^Stalemate: Black has no move; a draw\. 1\/2-1\/2$/ },
  { name: 'insufficient material', fen: '8/8/8/4k3/8/8/3r4/4K3 w - - 0 1', moves: ['e1d2'], status: /^Draw: neither side has the material to mate\. 1\/2-1\/2$/ },
  { name: 'fifty moves', fen: '8/8/8/4k3/8/8/8/R3K3 w - - 99 80', moves: ['a1a2'], status: /^Draw by the fifty-move rule\. 1\/2-1\/2$/ },
  { name: 'threefold repetition', fen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', moves: ['g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8'], status: /^Draw by threefold repetition\. 1\/2-1\/2$/ },
  { name: 'promotion to a knight', fen: '8/4P3/8/8/8/8/k6r/4K3 w - - 0 1', moves: ['e7e8n'], status: /^Black to move$/, fen_after: '4N3/8/8/8/8/8/k6r/4K3 b - - 0 1' },
  { name: 'no end one move early', fen: '8/8/8/4k3/8/8/8/R3K3 w - - 98 80', moves: ['a1a2'], status: /^Black to move$/ },
];

async function rulesOfTheEnd() {
  console.log('the end of a game by the rules, on the analysis board');
  await page.selectOption('#mode', 'analysis');
  for (const c of RULE_CASES) {
    await loadFen(c.fen);
    for (const m of c.moves) {
      const before = (await snapshot()).moves.length;
      await playOnBoard(m);
      await waitFor((n) => window.brenvarPage.snapshot().moves.length > n, before, GUARD.move);
    }
    const status = await page.textContent('#status');
    check(c.status.test(status), `${c.name}: "${status}"`);
    if (c.fen_after) check((await page.inputValue('#fen')) === c.fen_after, `${c.name}: the FEN after it is ${c.fen_after}`);
    const pgn = await page.inputValue('#pgn');
    const result = status.match(/(1-0|0-1|1\/2-1\/2)$/);
    if (result) check(pgn.trim().endsWith(result[1]), `${c.name}: the PGN ends with ${result[1]}`);
    const last = c.moves[c.moves.length - 1];
    // Chessground draws the board at the next animation frame, and hides
    // the squares it no longer needs rather than removing them.
    const inCheck = new Chess(await page.inputValue('#fen')).inCheck();
    const marks = () => {
      const shown = (sel) => [...document.querySelectorAll(sel)].filter((e) => e.style.display !== 'none').length;
      return [shown('#board square.last-move'), shown('#board square.check')];
    };
    await settle(`(${marks})().join() === '${[2, inCheck ? 1 : 0].join()}'`);
    const [marked, checked] = await page.evaluate(marks);
    check(marked === 2 && checked === (inCheck ? 1 : 0), `${c.name}: ${last} is marked as the last move${inCheck ? ', the king in check too' : ''} (${marked} squares, ${checked} in check)`);
  }
  // A finished game takes no more moves on the board.
  await loadFen(RULE_CASES[0].fen);
  await playOnBoard(RULE_CASES[0].moves[0]);
  await waitFor(() => window.brenvarPage.snapshot().end !== null, null, GUARD.move);
  await playOnBoard('g8h8');
  check((await snapshot()).moves.length === 1, 'after the mate the board takes no move');
  await page.click('#analyse');
  const note = await page.textContent('#analysis-note');
  await page.click('#stop');
  check(/^Nothing to analyse, the game is over: Checkmate: White wins\.$/.test(note) && !(await snapshot()).analysing, `the analysis of the mate: "${note}", and Stop ends it`);
}

// The FEN and the PGN go to the clipboard with their buttons.
async function copying() {
  console.log('copying the FEN and the PGN');
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  for (const [button, field] of [['#copy-fen', '#fen'], ['#copy-pgn', '#pgn']]) {
    await page.click(button);
    await waitFor((b) => document.querySelector(b).textContent === 'Copied', button, GUARD.move);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    check(copied === (await page.inputValue(field)) && copied.length > 0, `${button} copies the text of ${field}`);
  }
}

// The table size from the device memory the browser tells, halved while a
// memory that large is refused: each case a page of its own, with
// navigator.deviceMemory (and, for the last, WebAssembly.Memory) replaced.
const HASH_CASES = [
  { memory: 0.5, expect: 16 },
  { memory: 2, expect: 64 },
  { memory: 4, expect: 128 },
  { memory: 8, expect: 256 },
  { memory: null, expect: 64 },
  { memory: 8, grantMb: 100, expect: 32 },
];

async function tableSizes() {
  console.log('the table size from the device memory');
  for (const c of HASH_CASES) {
    const other = await context.newPage();
    other.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await other.addInitScript(({ memory, grantMb }) => {
      Object.defineProperty(Navigator.prototype, 'deviceMemory', { get: () => (memory === null ? undefined : memory), configurable: true });
      if (grantMb) {
        const Real = WebAssembly.Memory;
        WebAssembly.Memory = function (d) {
          if (d.initial > grantMb * 16) throw new RangeError('WebAssembly.Memory(): could not allocate memory');
          return new Real(d);
        };
      }
    }, c);
    await other.goto(args.url);
    await other.waitForFunction(() => window.brenvarPage && window.brenvarPage.snapshot().ready, null, { timeout: GUARD.start });
    const info = await other.textContent('#engine-info');
    const sent = await other.evaluate(() => window.brenvarPage.log.filter((l) => l.startsWith('> setoption name Hash ')));
    check(info.startsWith(`Table ${c.expect} MB`) && sent.join() === `> setoption name Hash value ${c.expect}`,
      `device memory ${c.memory} GB${c.grantMb ? `, at most ${c.grantMb} MB granted` : ''}: ${sent.join()}`);
    await other.close();
  }
}

const BAD_FENS = [
  { fen: 'not a position', message: /six space-delimited fields/ },
  { fen: '8/8/8/8/8/8/8/8 w - - 0 1', message: /king/ },
  { fen: 'k7/8/8/8/8/8/8/K6Q w - - 0 1', message: /not to move \(Black\) is in check/ },
  { fen: '4k3/8/8/8/8/8/8/4K3 w K - 0 1', message: /castling right "K"/ },
  { fen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1', message: /en-passant|pawn on e5/ },
  { fen: '1. e4 e5 2. Ke3 *', message: /^Not a game that can be read: .*Ke3/ },
  { fen: '[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', message: /^Not a game that can be read: .*king/ },
];

async function badFens() {
  console.log('bad FENs');
  await loadFen('r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3');
  await playOnBoard('f1b5');
  await waitFor(() => window.brenvarPage.snapshot().moves.length === 1, null, GUARD.move);
  const before = await snapshot();
  const pgnBefore = await page.inputValue('#pgn');
  for (const c of BAD_FENS) {
    await loadFen(c.fen);
    const message = await page.textContent('#fen-message');
    const isError = await page.locator('#fen-message.error').count();
    const after = await snapshot();
    check(isError === 1 && c.message.test(message), `"${c.fen}": "${message}"`);
    check(after.fen === before.fen && after.moves.join() === before.moves.join() && (await page.inputValue('#pgn')) === pgnBefore,
      `"${c.fen}": the position and the game are unchanged`);
  }
  // A good PGN: the game, shown at its end, and its own PGN read back.
  const game = '[Event "A game"]\n[SetUp "1"]\n[FEN "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"]\n\n3. Bb5 a6 4. Ba4 Nf6 5. O-O *';
  await loadFen(game);
  const judge = new Chess();
  judge.loadPgn(game);
  const read = await snapshot();
  check(read.fen === judge.fen() && read.moves.join(' ') === 'f1b5 a7a6 b5a4 g8f6 e1g1', `a PGN from a position: ${read.moves.length} moves, at its end`);
  const back = new Chess();
  back.loadPgn(await page.inputValue('#pgn'));
  check(back.fen() === judge.fen(), 'the page\'s PGN of it reads back to the same game');
}

function sanLineIsLegal(fen, text) {
  const chess = new Chess(fen);
  const sans = text.split(/\s+/).filter((w) => !/^\d+\.(\.\.)?$/.test(w));
  if (sans.length === 0) return false;
  try {
    for (const san of sans) chess.move(san);
  } catch {
    return false;
  }
  return true;
}

async function analysis() {
  console.log('analysis: three lines, a move on the board, stop');
  await page.selectOption('#mode', 'analysis');
  await page.selectOption('#multipv', '3');
  // The last game left the board turned to Black; turned back by the button.
  if ((await page.evaluate(() => window.brenvarPage.state.orientation)) === 'black') await page.click('#flip');
  check(await page.locator('#board.orientation-white').count() === 1, 'the board shows White at the bottom');
  await loadFen('r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4');
  await page.click('#analyse');
  const depthOf3 = (d) => {
    const s = window.brenvarPage.snapshot();
    return s.lines.length === 3 && s.lines.every((l) => l.depth >= d && l.fen === s.fen);
  };
  await waitFor(depthOf3, 8, GUARD.analysis);
  const fen = (await snapshot()).fen;
  await settle(() => [...document.querySelectorAll('#lines .pv')].filter((e) => e.textContent.startsWith('4. ')).length === 3);
  const texts = await page.$$eval('#lines li', (lis) => lis.map((li) => ({
    score: li.querySelector('.score').textContent, pv: li.querySelector('.pv').textContent })));
  check(texts.length === 3, 'three lines are shown');
  for (const t of texts) {
    check(/^([+-]?\d+\.\d\d|-?M\d+)[≤≥]?$/.test(t.score), `score "${t.score}" reads as pawns or a mate`);
    check(sanLineIsLegal(fen, t.pv), `line "${t.pv}" is legal SAN from the position`);
  }
  // The analysis follows a move made on the board.
  await playOnBoard('e1g1');
  const moved = new Chess(fen);
  moved.move('O-O');
  await waitFor(
    ([f, d]) => { const s = window.brenvarPage.snapshot(); return s.fen === f && s.analysisFen === f && s.lines.length === 3 && s.lines.every((l) => l.depth >= d && l.fen === f); },
    [moved.fen(), 8], GUARD.analysis);
  check(true, 'after castling on the board the analysis is of the new position');
  await settle(() => [...document.querySelectorAll('#lines .pv')].filter((e) => e.textContent.startsWith('4... ')).length === 3);
  const pvs = await page.$$eval('#lines .pv', (els) => els.map((e) => e.textContent));
  check(pvs.length === 3 && pvs.every((pv) => pv.startsWith('4...') && sanLineIsLegal(moved.fen(), pv)), 'its lines start with Black\'s 4th move');
  fs.mkdirSync(args.artefacts, { recursive: true });
  const shot = path.join(args.artefacts, `analysis-${args.name}.png`);
  await page.screenshot({ path: shot, fullPage: true });
  console.log(`  screenshot: ${shot}`);
  const logBefore = await page.evaluate(() => window.brenvarPage.log.length);
  await page.click('#stop');
  await waitFor(() => !window.brenvarPage.snapshot().analysing, null, GUARD.analysis);
  const log = await page.evaluate((n) => window.brenvarPage.log.slice(n), logBefore);
  const stopAt = log.indexOf('> stop');
  const best = log.slice(stopAt + 1).find((l) => l.startsWith('< bestmove '));
  check(stopAt >= 0 && best !== undefined, `"stop" was answered: ${best}`);
  const note = await page.textContent('#analysis-note');
  check(/^Stopped\. The engine's best move: 4\.\.\. \S+$/.test(note), `the page says so: "${note}"`);

  // A mate seen from White's side while Black is to move: "M1".
  await page.selectOption('#multipv', '1');
  await loadFen('7k/8/6K1/8/8/8/8/R7 b - - 0 1');
  await page.click('#analyse');
  await waitFor(() => { const s = window.brenvarPage.snapshot(); return s.lines.length === 1 && s.lines[0].depth >= 4 && s.lines[0].fen === s.fen; }, null, GUARD.analysis);
  await settle(() => document.querySelector('#lines li .score')?.textContent === 'M1' && parseFloat(document.getElementById('gauge-white').style.height) === 100);
  const score = await page.textContent('#lines li .score');
  check(score === 'M1', `White mates in one with Black to move: "${score}"`);
  const gauge = await page.$eval('#gauge-white', (e) => e.style.height);
  check(await page.locator('#gauge.shown').count() === 1 && parseFloat(gauge) === 100, `the gauge gives White all of it: ${gauge}`);
  await page.click('#stop');
  await waitFor(() => !window.brenvarPage.snapshot().analysing, null, GUARD.analysis);
}

async function failureAndRestart() {
  console.log('an engine failure and the restart');
  expectedConsoleError = 'simulated failure';
  await page.evaluate(() => window.brenvarPage.engine().receive({ error: 'simulated failure' }));
  const shown = await page.locator('#failure').isVisible();
  const text = await page.textContent('#failure-text');
  check(shown && text.includes('simulated failure'), `the failure is shown: "${text}"`);
  check(await page.locator('#analyse').isDisabled(), 'analysis waits for the engine');
  // The message moved the board down the page; clicks still find their squares.
  await loadFen('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
  await playOnBoard('g1f3');
  await settle(() => window.brenvarPage.snapshot().moves.length === 1);
  check((await snapshot()).moves.join() === 'g1f3', 'below the message the board takes a move by clicks');
  await page.click('#restart');
  await waitReady();
  check(!(await page.locator('#failure').isVisible()), 'after the restart the engine is ready and the message is gone');

  // A worker that ends without a word, while it analyses.
  expectedConsoleError = 'the engine stopped answering';
  await page.selectOption('#mode', 'analysis');
  await loadFen('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
  await page.click('#analyse');
  await waitFor(() => window.brenvarPage.snapshot().lines.length > 0, null, GUARD.analysis);
  await page.evaluate(() => window.brenvarPage.engine().worker.terminate());
  await waitFor(() => !document.getElementById('failure').hidden, null, GUARD.analysis);
  const silent = await page.textContent('#failure-text');
  check(/stopped answering/.test(silent), `a silent end is found and shown: "${silent}"`);
  await page.click('#restart');
  await waitReady();
  await waitFor(() => { const s = window.brenvarPage.snapshot(); return s.analysing && s.lines.length > 0 && s.lines[0].fen === s.fen; }, null, GUARD.analysis);
  check(true, 'after the restart the analysis goes on');
  await page.click('#stop');
  await waitFor(() => !window.brenvarPage.snapshot().analysing, null, GUARD.analysis);
  expectedConsoleError = null;
}

async function bench() {
  console.log('bench in the browser');
  await page.click('#bench');
  await waitFor(() => /nodes/.test(document.getElementById('bench-result').textContent), null, GUARD.bench);
  const text = await page.textContent('#bench-result');
  const log = await page.evaluate(() => window.brenvarPage.log.filter((l) => /^< \d+ nodes \d+ nps$/.test(l)));
  const nodes = log.length ? Number(log[log.length - 1].split(' ')[1]) : NaN;
  check(nodes === Number(args.signature), `bench: ${nodes} nodes, the signature ${args.signature} (${text})`);
}

try {
  await page.goto(args.url);
  await waitReady();
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  check(isolated === (args.isolated === 'yes'), `crossOriginIsolated is ${isolated}`);
  const info = await page.textContent('#engine-info');
  check(/Table \d+ MB/.test(info), `the table size is chosen: "${info}"`);
  await playAGame({ colour: 'w', strength: '1350', time: 'move:500', personMoves: 25 });
  await playAGame({ colour: 'b', strength: 'full', time: 'clock:60:1', personMoves: 4 });
  await openingBook();
  await engineMovesAreLegal();
  await rulesOfTheEnd();
  await badFens();
  await copying();
  await analysis();
  await failureAndRestart();
  await tableSizes();
  await bench();
} catch (e) {
  check(false, `the run stopped: ${e.stack || e}`);
  try {
    fs.mkdirSync(args.artefacts, { recursive: true });
    await page.screenshot({ path: path.join(args.artefacts, `failed-${args.name}.png`), fullPage: true });
  } catch { /* the screenshot is only a help */ }
}
for (const p of problems) check(false, p);
await browser.close();
console.log(failures.length === 0 ? `${args.name}: all checks passed` : `${args.name}: ${failures.length} checks failed`);
process.exit(failures.length === 0 ? 0 : 1);
