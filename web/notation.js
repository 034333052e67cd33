// The text forms the page reads and shows: the engine's info lines, scores
// from White's side, principal variations in SAN, and the FEN and PGN
// readers that refuse a bad text before anything of the page changes.
import { Chess, validateFen } from './vendor/chess.js/chess.js';

// Fields of one UCI "info" line that the page shows; null when the line
// carries no score (currmove lines, strings).
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = { multipv: 1, pv: [] };
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'string') return null;
    if (w === 'pv') { info.pv = words.slice(i + 1); break; }
    if (w === 'score') {
      const kind = words[i + 1];
      const value = Number(words[i + 2]);
      if (kind === 'cp') info.cp = value;
      else if (kind === 'mate') info.mate = value;
      i += 2;
      while (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
      continue;
    }
    if (['depth', 'seldepth', 'multipv', 'nodes', 'nps', 'time', 'hashfull'].includes(w)) {
      info[w] = Number(words[++i]);
    }
  }
  if (info.cp === undefined && info.mate === undefined) return null;
  return info;
}

// The score as a person reads it on an analysis board: from White's side,
// pawns with two decimals ("+0.35"), a mate in N moves as "M3" (White mates)
// or "-M3" (Black mates). The engine's score is the side to move's.
export function whiteScoreText(info, sideToMove) {
  const sign = sideToMove === 'w' ? 1 : -1;
  if (info.mate !== undefined) {
    const m = info.mate * sign;
    // "mate 0" (or "-0") is a side already mated: the side to move lost.
    if (info.mate === 0) return sideToMove === 'w' ? '-M0' : 'M0';
    return m > 0 ? `M${m}` : `-M${-m}`;
  }
  const cp = info.cp * sign;
  const text = (Math.abs(cp) / 100).toFixed(2);
  return cp > 0 ? `+${text}` : cp < 0 ? `-${text}` : text;
}

// A move of the UCI grammar ("e7e8q") as chess.js's move object argument.
export function uciToMove(uci) {
  const move = { from: uci.slice(0, 2), to: uci.slice(2, 4) };
  if (uci.length > 4) move.promotion = uci[4];
  return move;
}

// The principal variation in SAN with move numbers, from the position FEN:
// "12. e4 e5 13. Nf3" or "12... e5 13. Nf3". A move that is not legal where
// it stands ends the line there (an engine's line never should).
export function pvToSan(fen, pv) {
  const board = new Chess(fen);
  const parts = [];
  for (let i = 0; i < pv.length; i++) {
    const turn = board.turn();
    const number = board.moveNumber();
    let move;
    try {
      move = board.move(uciToMove(pv[i]));
    } catch {
      break;
    }
    if (turn === 'w') parts.push(`${number}. ${move.san}`);
    else if (i === 0) parts.push(`${number}... ${move.san}`);
    else parts.push(move.san);
  }
  return parts.join(' ');
}

// A pasted FEN checked as the rules and the engine need it; returns
// { fen } (the normalised text) or { error } (what is wrong, in words).
// Four fields are taken as a position without its move counters.
export function checkFen(text) {
  let fen = text.trim().replace(/\s+/g, ' ');
  if (fen === '') return { error: 'The FEN is empty.' };
  if (fen.split(' ').length === 4) fen += ' 0 1';
  const verdict = validateFen(fen);
  if (!verdict.ok) return { error: verdict.error.replace(/^Invalid FEN: /, '') };
  let board;
  try {
    board = new Chess(fen);
  } catch (e) {
    return { error: String(e.message || e).replace(/^Invalid FEN: /, '') };
  }
  const [, turn, castling, enPassant] = fen.split(' ');
  const other = turn === 'w' ? 'b' : 'w';
  const king = board.findPiece({ type: 'k', color: other })[0];
  if (board.isAttacked(king, turn)) {
    return { error: `the side not to move (${other === 'w' ? 'White' : 'Black'}) is in check.` };
  }
  const corners = { K: ['e1', 'h1', 'w'], Q: ['e1', 'a1', 'w'], k: ['e8', 'h8', 'b'], q: ['e8', 'a8', 'b'] };
  for (const right of castling === '-' ? [] : castling) {
    const [kingSquare, rookSquare, color] = corners[right];
    const k = board.get(kingSquare);
    const r = board.get(rookSquare);
    if (!k || k.type !== 'k' || k.color !== color || !r || r.type !== 'r' || r.color !== color) {
      return { error: `castling right "${right}" needs the king on ${kingSquare} and a rook on ${rookSquare}.` };
    }
  }
  if (enPassant !== '-') {
    // The pawn that just moved two squares stands in front of the square.
    const file = enPassant[0];
    const pawnSquare = file + (turn === 'w' ? '5' : '4');
    const p = board.get(pawnSquare);
    if (!p || p.type !== 'p' || p.color !== other) {
      return { error: `no ${other === 'w' ? 'white' : 'black'} pawn on ${pawnSquare} can have just passed ${enPassant}.` };
    }
  }
  return { fen: board.fen() };
}

// A pasted PGN read as a game: { startFen, moves: [{ uci, san, from, to }] }
// or { error }. A FEN header is checked as a pasted FEN is.
export function readPgn(text) {
  const board = new Chess();
  try {
    board.loadPgn(text);
  } catch (e) {
    return { error: String(e.message || e) };
  }
  const headers = board.getHeaders();
  let startFen = new Chess().fen();
  if (headers.FEN) {
    const verdict = checkFen(headers.FEN);
    if (verdict.error) return { error: `its FEN header: ${verdict.error}` };
    startFen = verdict.fen;
  }
  const moves = board.history({ verbose: true }).map((m) => ({ uci: m.lan, san: m.san, from: m.from, to: m.to }));
  return { startFen, moves };
}

// Whether a pasted text is meant as a game rather than a position.
export function looksLikePgn(text) {
  return /^\s*\[/.test(text) || /(^|\s)1\.\s*\S/.test(text);
}
