// The page's text forms (web/notation.js) on tables of cases, in Node.js:
// the info lines read, the score from White's side, the line in SAN, the
// FEN check and the PGN reader.
//
//   node tests/web/notation_check.mjs SITE_DIR
//
// SITE_DIR is the built page (tools/web.sh --build-only puts it in
// BUILD/web), where notation.js finds chess.js beside it.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const site = path.resolve(process.argv[2] || 'build-web/web');
const { checkFen, looksLikePgn, parseInfo, pvToSan, readPgn, whiteScoreText } = await import(pathToFileURL(path.join(site, 'notation.js')).href);

let failed = 0;
function check(ok, what) {
  console.log(`  ${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failed++;
}

// An info line and the side to move; the score as the page shows it.
const SCORES = [
  ['info depth 9 score cp 35 nodes 1000 pv e2e4', 'w', '+0.35'],
  ['info depth 9 score cp 35 nodes 1000 pv e7e5', 'b', '-0.35'],
  ['info depth 9 score cp -120 pv e7e5', 'b', '+1.20'],
  ['info depth 9 score cp 0 pv e2e4', 'b', '0.00'],
  ['info depth 12 seldepth 14 multipv 2 score mate 3 nodes 5 pv a1a8', 'w', 'M3'],
  ['info depth 12 score mate 3 pv a8a1', 'b', '-M3'],
  ['info depth 12 score mate -2 pv h8g8', 'w', '-M2'],
  ['info depth 12 score mate -1 pv h8g8', 'b', 'M1'],
  ['info depth 5 score cp 20 lowerbound nodes 9 pv d2d4', 'w', '+0.20'],
];

console.log('scores from White\'s side');
for (const [line, side, expected] of SCORES) {
  const info = parseInfo(line);
  const text = info && whiteScoreText(info, side);
  check(text === expected, `"${line}" with ${side} to move: ${text} (expected ${expected})`);
}

console.log('info lines');
const full = parseInfo('info depth 12 seldepth 14 multipv 2 score cp 20 upperbound nodes 5000 nps 90000 time 55 pv e2e4 e7e5 g1f3');
check(full.depth === 12 && full.multipv === 2 && full.cp === 20 && full.bound === 'upperbound' && full.nodes === 5000 &&
  full.pv.join(' ') === 'e2e4 e7e5 g1f3', 'every field of a full line');
check(parseInfo('info depth 3 currmove e2e4 currmovenumber 1') === null, 'a line without a score is not a line to show');
check(parseInfo('info string no book.bin found') === null, 'an info string is not a line to show');
check(parseInfo('bestmove e2e4') === null, 'a bestmove is not an info line');

// A position, a line of moves, the SAN text the page shows.
const LINES = [
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'e2e4 e7e5 g1f3', '1. e4 e5 2. Nf3'],
  ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1', 'e7e5 g1f3 b8c6', '1... e5 2. Nf3 Nc6'],
  ['r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4', 'e1g1 g8f6', '4. O-O Nf6'],
  ['8/4P3/8/8/8/8/k7/4K3 w - - 0 1', 'e7e8n a2b2', '1. e8=N Kb2'],
  ['6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', 'a1a8', '1. Ra8#'],
  // A move that is not legal where it stands ends the line there.
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'e2e4 e2e4 g1f3', '1. e4'],
];

console.log('lines in SAN');
for (const [fen, pv, expected] of LINES) {
  const text = pvToSan(fen, pv.split(' '));
  check(text === expected, `${pv} from ${fen}: "${text}"`);
}

// A pasted text: the FEN it sets up or the words of its refusal.
const FENS = [
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -', { fen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' }],
  ['  4k3/8/8/8/8/8/8/4K2R   w K - 0 1 ', { fen: '4k3/8/8/8/8/8/8/4K2R w K - 0 1' }],
  ['', { error: /empty/ }],
  ['4k3/8/8/8/8/8/8/4K2R w Q - 0 1', { error: /castling right "Q" needs the king on e1 and a rook on a1/ }],
  ['4k3/8/8/8/8/8/8/4K2R w k - 0 1', { error: /castling right "k" needs the king on e8 and a rook on h8/ }],
  ['k7/8/8/8/8/8/8/K6Q w - - 0 1', { error: /the side not to move \(Black\) is in check/ }],
  ['4k3/8/8/8/8/8/8/4K3 x - - 0 1', { error: /side-to-move/ }],
];

console.log('FENs');
for (const [text, expected] of FENS) {
  const verdict = checkFen(text);
  const ok = expected.fen ? verdict.fen === expected.fen : verdict.error !== undefined && expected.error.test(verdict.error);
  check(ok, `"${text}": ${JSON.stringify(verdict)}`);
}

// A pasted text read as a game or not, and the moves it holds.
const PGNS = [
  ['1. e4 e5 2. Nf3 *', true, 'e2e4 e7e5 g1f3'],
  ['[Event "x"]\n\n1.d4 d5 2.c4 1-0', true, 'd2d4 d7d5 c2c4'],
  ['[FEN "8/4P3/8/8/8/8/k7/4K3 w - - 0 1"]\n\n1. e8=N Kb2 *', true, 'e7e8n a2b2'],
  ['1. e4 e5 2. Ke3 *', true, null],
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', false, null],
];

console.log('PGNs');
for (const [text, isGame, moves] of PGNS) {
  const game = readPgn(text);
  const ok = looksLikePgn(text) === isGame && (moves === null ? !isGame || game.error !== undefined : game.moves.map((m) => m.uci).join(' ') === moves);
  check(ok, `${JSON.stringify(text)}: ${isGame ? (moves ? moves : 'refused') : 'not a game'}`);
}

console.log(failed === 0 ? 'notation: all checks passed' : `notation: ${failed} checks failed`);
process.exit(failed === 0 ? 0 : 1);
