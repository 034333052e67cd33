"""A small, independent implementation of the rules of chess for tests: it
lists the legal moves of a position in coordinate notation (e2e4, e7e8q,
e1g1) and plays them. It shares no code with the engine."""

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def name(sq):
    return "abcdefgh"[sq % 8] + str(sq // 8 + 1)


class Game:
    """board: 64 entries, None or a FEN letter (upper case white)."""

    def __init__(self, fen="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"):
        fields = fen.split()
        self.board = [None] * 64
        rank, file = 7, 0
        for c in fields[0]:
            if c == "/":
                rank, file = rank - 1, 0
            elif c.isdigit():
                file += int(c)
            else:
                self.board[rank * 8 + file] = c
                file += 1
        self.white = fields[1] == "w"
        self.castling = set(fields[2]) - {"-"}
        self.ep = None if fields[3] == "-" else "abcdefgh".index(fields[3][0]) + 8 * (int(fields[3][1]) - 1)

    def own(self, piece, white):
        return piece is not None and piece.isupper() == white

    def attacked(self, sq, by_white):
        """True when a piece of the given colour attacks sq."""
        f, r = sq % 8, sq // 8
        def at(ff, rr):
            return self.board[rr * 8 + ff] if 0 <= ff < 8 and 0 <= rr < 8 else None
        pawn_rank = r - 1 if by_white else r + 1
        for df in (-1, 1):
            if at(f + df, pawn_rank) == ("P" if by_white else "p"):
                return True
        for df, dr in KNIGHT_STEPS:
            if at(f + df, r + dr) == ("N" if by_white else "n"):
                return True
        for df, dr in KING_STEPS:
            if at(f + df, r + dr) == ("K" if by_white else "k"):
                return True
        for dirs, kinds in ((ROOK_DIRS, "RQ"), (BISHOP_DIRS, "BQ")):
            for df, dr in dirs:
                ff, rr = f + df, r + dr
                while 0 <= ff < 8 and 0 <= rr < 8:
                    p = self.board[rr * 8 + ff]
                    if p is not None:
                        if self.own(p, by_white) and p.upper() in kinds:
                            return True
                        break
                    ff, rr = ff + df, rr + dr
        return False

    def king_square(self, white):
        return self.board.index("K" if white else "k")

    def pseudo_moves(self):
        """(from, to, promotion) candidates of the side to move."""
        moves = []
        w = self.white
        for sq, p in enumerate(self.board):
            if not self.own(p, w):
                continue
            f, r = sq % 8, sq // 8
            kind = p.upper()
            if kind == "P":
                step = 8 if w else -8
                last = 7 if w else 0
                start = 1 if w else 6
                targets = []
                if 0 <= sq + step < 64 and self.board[sq + step] is None:
                    targets.append(sq + step)
                    if r == start and self.board[sq + 2 * step] is None:
                        targets.append(sq + 2 * step)
                for df in (-1, 1):
                    if 0 <= f + df < 8:
                        t = sq + step + df
                        if 0 <= t < 64 and ((self.board[t] is not None and not self.own(self.board[t], w)) or t == self.ep):
                            targets.append(t)
                for t in targets:
                    if t // 8 == last:
                        moves += [(sq, t, q) for q in "qrbn"]
                    else:
                        moves.append((sq, t, ""))
            elif kind in "NK":
                for df, dr in (KNIGHT_STEPS if kind == "N" else KING_STEPS):
                    ff, rr = f + df, r + dr
                    if 0 <= ff < 8 and 0 <= rr < 8 and not self.own(self.board[rr * 8 + ff], w):
                        moves.append((sq, rr * 8 + ff, ""))
            else:
                dirs = {"R": ROOK_DIRS, "B": BISHOP_DIRS, "Q": ROOK_DIRS + BISHOP_DIRS}[kind]
                for df, dr in dirs:
                    ff, rr = f + df, r + dr
                    while 0 <= ff < 8 and 0 <= rr < 8:
                        t = rr * 8 + ff
                        if self.own(self.board[t], w):
                            break
                        moves.append((sq, t, ""))
                        if self.board[t] is not None:
                            break
                        ff, rr = ff + df, rr + dr
        # Castling: king and rook at home with the right, squares between empty,
        # the king not in check and not crossing or landing on an attacked square.
        home = 4 if w else 60
        if self.board[home] == ("K" if w else "k") and not self.attacked(home, not w):
            for right, rook, between, path in (("K", home + 3, [home + 1, home + 2], [home + 1, home + 2]),
                                               ("Q", home - 4, [home - 1, home - 2, home - 3], [home - 1, home - 2])):
                if (right if w else right.lower()) in self.castling and self.board[rook] == ("R" if w else "r") \
                        and all(self.board[s] is None for s in between) \
                        and not any(self.attacked(s, not w) for s in path):
                    moves.append((home, path[1], ""))
        return moves

    def play(self, move):
        """Plays a (from, to, promotion) move without any check."""
        frm, to, promo = move
        p = self.board[frm]
        w = self.white
        if p.upper() == "P" and to == self.ep:
            self.board[to - 8 if w else to + 8] = None
        if p.upper() == "K" and abs(to - frm) == 2:
            rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
            self.board[rook_to], self.board[rook_from] = self.board[rook_from], None
        self.board[to] = (promo.upper() if w else promo) if promo else p
        self.board[frm] = None
        self.ep = (frm + to) // 2 if p.upper() == "P" and abs(to - frm) == 16 else None
        for sq, right in ((4, "KQ"), (60, "kq"), (0, "Q"), (7, "K"), (56, "q"), (63, "k")):
            if frm == sq or to == sq:
                self.castling -= set(right)
        self.white = not w

    def legal_moves(self):
        """Coordinate texts of every legal move of the side to move."""
        result = []
        for move in self.pseudo_moves():
            saved = (list(self.board), self.white, set(self.castling), self.ep)
            self.play(move)
            if not self.attacked(self.king_square(not self.white), self.white):
                result.append(name(move[0]) + name(move[1]) + move[2])
            self.board, self.white, self.castling, self.ep = saved
        return result

    def play_text(self, text):
        frm = "abcdefgh".index(text[0]) + 8 * (int(text[1]) - 1)
        to = "abcdefgh".index(text[2]) + 8 * (int(text[3]) - 1)
        self.play((frm, to, text[4:]))
