"""The scanner section of a grammar file: character classes, token forms written as
patterns over lower-cased characters, comments, ignorable characters and the keyword
lookup, turned into one deterministic state machine whose tables drive the core's
table scanner.

The machine reads characters while the text read so far is still the beginning of some
token form; then the token ends with the kind of the form it matches (declared symbols
before other forms, then the forms in the order written), or with the error kind when it
matches none. It never backs up, so a broken form keeps the characters read; only forms
named under "backup" give back what they read since the last token that was complete."""
import copy
import re

from zqgrammar import fail

MAXCHAR = 0x10FFFF


# --- Character sets: sorted lists of disjoint inclusive ranges ------------------------

def cs_norm(ranges):
    rs = sorted(ranges)
    out = []
    for lo, hi in rs:
        if lo > hi:
            continue
        if out and lo <= out[-1][1] + 1:
            out[-1] = (out[-1][0], max(out[-1][1], hi))
        else:
            out.append((lo, hi))
    return tuple(out)


def cs_union(a, b):
    return cs_norm(list(a) + list(b))


def cs_complement(a):
    out = []
    prev = 0
    for lo, hi in a:
        if lo > prev:
            out.append((prev, lo - 1))
        prev = hi + 1
    if prev <= MAXCHAR:
        out.append((prev, MAXCHAR))
    return tuple(out)


def cs_diff(a, b):
    return cs_intersect(a, cs_complement(b))


def cs_intersect(a, b):
    out = []
    i = j = 0
    while i < len(a) and j < len(b):
        lo = max(a[i][0], b[j][0])
        hi = min(a[i][1], b[j][1])
        if lo <= hi:
            out.append((lo, hi))
        if a[i][1] < b[j][1]:
            i += 1
        else:
            j += 1
    return tuple(out)


def cs_contains(a, c):
    for lo, hi in a:
        if lo <= c <= hi:
            return True
    return False


# --- Pattern reading ---------------------------------------------------------------------------

class PatternError(Exception):
    pass


_ESC = {'t': 9, 'n': 10, 'r': 13, '\\': 92, '"': 34, '-': 45, ']': 93, '[': 91, '^': 94, "'": 39}


def _escape(s, i):
    """Reads an escape after a backslash at s[i - 1]; returns (code point, next index)."""
    if i >= len(s):
        raise PatternError('backslash at the end')
    c = s[i]
    if c == 'x':
        m = re.match(r'[0-9a-fA-F]{2}', s[i + 1:])
        if not m:
            raise PatternError('\\x needs two hexadecimal digits')
        return int(m.group(0), 16), i + 3
    if c == 'u':
        m = re.match(r'\{([0-9a-fA-F]{1,6})\}', s[i + 1:])
        if not m:
            raise PatternError('write \\u{HEX}')
        return int(m.group(1), 16), i + 1 + m.end()
    if c in _ESC:
        return _ESC[c], i + 1
    raise PatternError('unknown escape \\%s' % c)


def _lex(s):
    """Tokens of a pattern or class expression: ('str', [cps]), ('set', ranges),
    ('name', n), or an operator character."""
    out = []
    i = 0
    while i < len(s):
        c = s[i]
        if c.isspace():
            i += 1
        elif c == '#':
            break
        elif c == '"':
            cps = []
            i += 1
            while True:
                if i >= len(s):
                    raise PatternError('unterminated string')
                if s[i] == '"':
                    i += 1
                    break
                if s[i] == '\\':
                    cp, i = _escape(s, i + 1)
                else:
                    cp = ord(s[i])
                    i += 1
                cps.append(cp)
            if not cps:
                raise PatternError('empty string')
            out.append(('str', cps))
        elif c == '[':
            i += 1
            neg = False
            if i < len(s) and s[i] == '^':
                neg = True
                i += 1
            ranges = []
            while True:
                if i >= len(s):
                    raise PatternError('unterminated [')
                if s[i] == ']':
                    i += 1
                    break
                if s[i] == '\\':
                    lo, i = _escape(s, i + 1)
                else:
                    lo = ord(s[i])
                    i += 1
                hi = lo
                if i + 1 < len(s) and s[i] == '-' and s[i + 1] != ']':
                    i += 1
                    if s[i] == '\\':
                        hi, i = _escape(s, i + 1)
                    else:
                        hi = ord(s[i])
                        i += 1
                    if hi < lo:
                        raise PatternError('range %r-%r runs backwards' % (chr(lo), chr(hi)))
                ranges.append((lo, hi))
            r = cs_norm(ranges)
            out.append(('set', cs_complement(r) if neg else r))
        elif c in '()|*+?-':
            out.append(c)
            i += 1
        else:
            m = re.match(r'[A-Za-z_]\w*', s[i:])
            if not m:
                raise PatternError('cannot read %r' % s[i:i + 10])
            out.append(('name', m.group(0)))
            i += m.end()
    return out


class _Parser:
    def __init__(self, toks):
        self.t = toks
        self.p = 0

    def peek(self):
        return self.t[self.p] if self.p < len(self.t) else None

    def take(self):
        x = self.peek()
        self.p += 1
        return x


def parse_class_expr(text):
    """A class expression: sets, strings (their characters), names, 'any', with | and -."""
    p = _Parser(_lex(text))

    def term():
        x = p.take()
        if x is None:
            raise PatternError('class expected')
        if x == '(':
            e = union()
            if p.take() != ')':
                raise PatternError(') expected')
            return e
        if isinstance(x, tuple):
            if x[0] == 'set':
                return ('set', x[1])
            if x[0] == 'str':
                return ('set', cs_norm([(c, c) for c in x[1]]))
            return ('ref', x[1])
        raise PatternError('unexpected %r' % (x,))

    def diff():
        e = term()
        while p.peek() == '-':
            p.take()
            e = ('diff', e, term())
        return e

    def union():
        e = diff()
        while p.peek() == '|':
            p.take()
            e = ('union', e, diff())
        return e

    e = union()
    if p.peek() is not None:
        raise PatternError('unexpected %r' % (p.peek(),))
    return e


def parse_pattern(text):
    """A token pattern: alternation, concatenation, * + ?, groups; atoms are strings,
    sets, class or fragment names and 'any'."""
    p = _Parser(_lex(text))

    def atom():
        x = p.take()
        if x == '(':
            e = alt()
            if p.take() != ')':
                raise PatternError(') expected')
            return e
        if isinstance(x, tuple):
            if x[0] == 'str':
                return ('seq', [('set', ((c, c),)) for c in x[1]])
            if x[0] == 'set':
                return ('set', x[1])
            return ('ref', x[1])
        raise PatternError('unexpected %r' % (x,))

    def post():
        e = atom()
        while p.peek() in ('*', '+', '?'):
            e = (p.take(), e)
        return e

    def seq():
        items = []
        while p.peek() not in (None, '|', ')'):
            items.append(post())
        if not items:
            raise PatternError('empty pattern')
        return ('seq', items)

    def alt():
        e = seq()
        while p.peek() == '|':
            p.take()
            e = ('alt', e, seq())
        return e

    e = alt()
    if p.peek() is not None:
        raise PatternError('unexpected %r' % (p.peek(),))
    return e


def _utf8_text(cps):
    return ''.join(chr(c) for c in cps)


# --- The section -------------------------------------------------------------------------------------

class ScannerSpec:
    def __init__(self, name):
        self.name = name
        self.origin = None         # grammar that declared the section
        self.error = None          # kind name
        self.ignore = ()           # char set
        self.lookup = []           # kind names whose tokens go through the keyword lookup
        self.keyword_case = 'lower'
        self.classes = {}          # name -> (expr, where)
        self.fragments = {}        # name -> (pattern, where)
        self.forms = []            # (kind name, pattern, where)
        self.comments = []         # (open, close or None, nested, blank-after)
        self.special = set()       # code points
        self.nosymbols = set()     # symbol texts without a literal form
        self.finish = set()        # kind names whose tokens go through FinishToken
        self.nonempty = set()      # kind names whose text must hold a character between its delimiters
        self.backup = set()        # kind names whose broken forms give back to the last complete token


def read_scanner_section(g, header, body, where, at):
    parts = header.split()
    m = re.match(r'%scanner(?:\s+(\w+))?(?:\s*:\s*(\w+))?\s*$', header)
    if not m:
        fail('%s: write %%scanner [ClassName [: BaseScanner]]' % at)
    name = m.group(1) or g.prefix + 'Scanner'
    base = m.group(2)
    if base:
        if base not in g.scanners:
            fail('%s: unknown base scanner %s' % (at, base))
        spec = copy.deepcopy(g.scanners[base])
        spec.name = name
    elif name in g.scanners:
        spec = copy.deepcopy(g.scanners[name])
    else:
        spec = ScannerSpec(name)
    spec.origin = g.name
    del parts
    for lineno, raw in body:
        s = raw.strip()
        lat = '%s:%d' % (where, lineno)
        if not s or s.startswith('#'):
            continue
        word, _, rest = s.partition(' ')
        rest = rest.strip()
        try:
            if word == 'error':
                spec.error = rest
            elif word == 'ignore':
                spec.ignore = ('expr', parse_class_expr(rest), lat)
            elif word == 'lookup':
                spec.lookup = rest.split()
            elif word == 'keyword-case':
                if rest not in ('lower', 'exact'):
                    fail('%s: keyword-case is lower or exact' % lat)
                spec.keyword_case = rest
            elif word in ('class', 'fragment', 'token', 'replace'):
                mm = re.match(r'(\w+)\s*=\s*(.+)$', rest)
                if not mm:
                    fail('%s: write %s Name = ...' % (lat, word))
                n, expr = mm.group(1), mm.group(2)
                if word == 'class':
                    spec.classes[n] = (parse_class_expr(expr), lat)
                elif word == 'fragment':
                    spec.fragments[n] = (parse_pattern(expr), lat)
                elif word == 'token':
                    spec.forms.append((n, parse_pattern(expr), lat))
                else:
                    idx = [i for i, f in enumerate(spec.forms) if f[0] == n]
                    if not idx:
                        fail('%s: replace %s: the scanner has no form of that kind' % (lat, n))
                    spec.forms = [f for f in spec.forms if f[0] != n]
                    spec.forms.insert(idx[0], (n, parse_pattern(expr), lat))
            elif word == 'remove':
                for n in rest.split():
                    if not any(f[0] == n for f in spec.forms):
                        fail('%s: remove %s: the scanner has no form of that kind' % (lat, n))
                    spec.forms = [f for f in spec.forms if f[0] != n]
                    spec.nonempty.discard(n)
            elif word == 'comment':
                toks = re.findall(r'"(?:[^"\\]|\\.)*"|\S+', rest)
                strs = [t for t in toks if t.startswith('"')]
                flags = [t for t in toks if not t.startswith('"')]
                if not 1 <= len(strs) <= 2 or any(f not in ('nested', 'blank-after') for f in flags):
                    fail('%s: write comment "open" ["close"] [nested] [blank-after]' % lat)
                opener = _utf8_text(_lex(strs[0])[0][1])
                closer = _utf8_text(_lex(strs[1])[0][1]) if len(strs) == 2 else None
                if closer is None and 'nested' in flags:
                    fail('%s: a comment to the line end cannot nest' % lat)
                spec.comments.append((opener, closer, 'nested' in flags, 'blank-after' in flags))
            elif word == 'nocomments':
                spec.comments = []
            elif word == 'special':
                toks = _lex(rest)
                if len(toks) != 1 or toks[0][0] != 'str':
                    fail('%s: write special "characters"' % lat)
                spec.special = set(toks[0][1])
            elif word == 'finish':
                spec.finish = set(rest.split())
            elif word == 'nonempty':
                if not rest:
                    fail('%s: write nonempty Kind ...' % lat)
                spec.nonempty |= set(rest.split())
            elif word == 'backup':
                spec.backup = set(rest.split())
            elif word == 'nosymbol':
                toks = _lex(rest)
                for t in toks:
                    if t[0] != 'str':
                        fail('%s: write nosymbol "text" ...' % lat)
                    spec.nosymbols.add(_utf8_text(t[1]))
            else:
                fail('%s: unknown scanner directive %s' % (lat, word))
        except PatternError as e:
            fail('%s: %s' % (lat, e))
    return spec


# --- Building the machine --------------------------------------------------------------------------

class Tables:
    """The state machine of one scanner, ready to emit."""

    def __init__(self):
        self.classes = 0
        self.low = []          # class of each code point 0..255
        self.high = []         # (first code point, class) for 256 and above, ascending
        self.next = []         # per state, per class: next state or -1; state 0 is the start
        self.accept = []       # per state: kind number, -1 where no token ends, -2 where a broken
                               # form backs up to the last complete token (see "backup")
        self.error = 0
        self.ignore = ()
        self.lookup = []       # kind numbers
        self.comments = []
        self.special = []
        self.nonempty = []     # kind numbers
        self.keyword_case = 'lower'


class _NFA:
    def __init__(self):
        self.eps = []      # state -> [states]
        self.edges = []    # state -> [(charset, state)]
        self.final = {}    # state -> (priority, kind)

    def new(self):
        self.eps.append([])
        self.edges.append([])
        return len(self.eps) - 1


def _resolve_class(spec, expr, where, stack=()):
    k = expr[0]
    if k == 'set':
        return expr[1]
    if k == 'union':
        return cs_union(_resolve_class(spec, expr[1], where, stack), _resolve_class(spec, expr[2], where, stack))
    if k == 'diff':
        return cs_diff(_resolve_class(spec, expr[1], where, stack), _resolve_class(spec, expr[2], where, stack))
    name = expr[1]
    if name == 'any':
        return ((0, MAXCHAR),)
    if name in stack:
        fail('%s: class %s is defined by itself' % (where, name))
    if name not in spec.classes:
        fail('%s: unknown class %s' % (where, name))
    e, w = spec.classes[name]
    return _resolve_class(spec, e, w, stack + (name,))


def _build(nfa, spec, pat, where, start, stack=()):
    """Adds the pattern's states from start; returns its end state."""
    k = pat[0]
    if k == 'set':
        if not pat[1]:
            fail('%s: a character set that holds nothing' % where)
        for up in range(ord('A'), ord('Z') + 1):
            if cs_contains(pat[1], up) and not cs_contains(pat[1], up + 32):
                fail('%s: the scanner reads lower-cased characters: write letters in lower case' % where)
        end = nfa.new()
        nfa.edges[start].append((pat[1], end))
        return end
    if k == 'seq':
        cur = start
        for it in pat[1]:
            cur = _build(nfa, spec, it, where, cur, stack)
        return cur
    if k == 'alt':
        end = nfa.new()
        for sub in (pat[1], pat[2]):
            s = nfa.new()
            nfa.eps[start].append(s)
            e = _build(nfa, spec, sub, where, s, stack)
            nfa.eps[e].append(end)
        return end
    if k in ('*', '+', '?'):
        s = nfa.new()
        nfa.eps[start].append(s)
        e = _build(nfa, spec, pat[1], where, s, stack)
        end = nfa.new()
        nfa.eps[e].append(end)
        if k in ('*', '?'):
            nfa.eps[start].append(end)
        if k in ('*', '+'):
            nfa.eps[e].append(s)
        return end
    if k == 'ref':
        name = pat[1]
        if name in spec.fragments:
            if name in stack:
                fail('%s: fragment %s uses itself' % (where, name))
            fp, fw = spec.fragments[name]
            return _build(nfa, spec, fp, fw, start, stack + (name,))
        return _build(nfa, spec, ('set', _resolve_class(spec, ('ref', name), where)), where, start, stack)
    fail('%s: bad pattern' % where)


def _closure(nfa, states):
    out = set(states)
    work = list(states)
    while work:
        s = work.pop()
        for t in nfa.eps[s]:
            if t not in out:
                out.add(t)
                work.append(t)
    return frozenset(out)


def build_tables(g, spec):
    where = '%s: scanner %s' % (g.name, spec.name)
    kinds = g.tokens

    def kind_of(name, what):
        k = kinds.resolve(name)
        if not k:
            fail('%s: %s names unknown token %s' % (where, what, name))
        return k.num

    t = Tables()
    if not spec.error:
        fail('%s: no error kind (write "error NoSymbol")' % where)
    t.error = kind_of(spec.error, 'error')
    t.lookup = sorted({kind_of(n, 'lookup') for n in spec.lookup})
    t.keyword_case = spec.keyword_case
    if spec.ignore:
        t.ignore = _resolve_class(spec, spec.ignore[1], spec.ignore[2])
    t.comments = list(spec.comments)
    t.special = sorted(spec.special)
    for n in spec.nonempty:
        if not any(f[0] == n for f in spec.forms):
            fail('%s: nonempty %s: the scanner has no form of that kind' % (where, n))
    t.nonempty = sorted(kind_of(n, 'nonempty') for n in spec.nonempty)

    backup = {kind_of(n, 'backup') for n in spec.backup}
    nfa = _NFA()
    start = nfa.new()
    prio = 0
    owner = [None]  # per NFA state: the kind of the form it belongs to
    for k in kinds.symbols():
        if k.text in spec.nosymbols:
            continue
        s = nfa.new()
        nfa.eps[start].append(s)
        e = _build(nfa, spec, ('seq', [('set', ((ord(c), ord(c)),)) for c in k.text]), where, s)
        nfa.final[e] = (prio, k.num)
        prio += 1
        owner += [k.num] * (len(nfa.eps) - len(owner))
    for name, pat, fw in spec.forms:
        num = kind_of(name, 'a token form')
        s = nfa.new()
        nfa.eps[start].append(s)
        e = _build(nfa, spec, pat, fw, s)
        nfa.final[e] = (prio, num)
        prio += 1
        owner += [num] * (len(nfa.eps) - len(owner))

    # Alphabet: elementary intervals, grouped by which edge sets hold them.
    sets = {cs for edges in nfa.edges for cs, _ in edges}
    bounds = {0, MAXCHAR + 1}
    for cs in sets:
        for lo, hi in cs:
            bounds.add(lo)
            bounds.add(hi + 1)
    bounds = sorted(bounds)
    sets = sorted(sets)
    seg_sig = []
    for i in range(len(bounds) - 1):
        lo = bounds[i]
        seg_sig.append(tuple(j for j, cs in enumerate(sets) if cs_contains(cs, lo)))
    sig_class = {}
    seg_class = []
    for sig in seg_sig:
        if sig not in sig_class:
            sig_class[sig] = len(sig_class)
        seg_class.append(sig_class[sig])
    t.classes = len(sig_class)
    class_sets = {}  # class -> set of edge-set indexes
    for sig, c in sig_class.items():
        class_sets[c] = set(sig)

    # Subset construction.
    set_index = {cs: j for j, cs in enumerate(sets)}
    d0 = _closure(nfa, [start])
    dstates = {d0: 0}
    order = [d0]
    t.next = []
    work = [d0]
    while work:
        d = work.pop(0)
        row = []
        for c in range(t.classes):
            targets = set()
            for s in d:
                for cs, to in nfa.edges[s]:
                    if set_index[cs] in class_sets[c]:
                        targets.add(to)
            if not targets:
                row.append(-1)
                continue
            nd = _closure(nfa, targets)
            if nd not in dstates:
                dstates[nd] = len(order)
                order.append(nd)
                work.append(nd)
            row.append(dstates[nd])
        t.next.append(row)
    # Rows were appended in discovery order, which is the numbering.
    t.accept = []
    for d in order:
        fin = [nfa.final[s] for s in d if s in nfa.final]
        if fin:
            t.accept.append(min(fin)[1])
        else:
            # Where only forms named under "backup" are still being read, a break gives back
            # the characters read since the last complete token.
            alive = {owner[s] for s in d if owner[s] is not None}
            t.accept.append(-2 if alive and alive <= backup else -1)
    if t.accept[0] >= 0:
        fail('%s: a token form matches the empty text' % where)

    # Class lookup: direct for 0..255, ranges above.
    t.low = []
    t.high = []
    for i in range(len(bounds) - 1):
        lo, hi = bounds[i], bounds[i + 1] - 1
        c = seg_class[i]
        for cp in range(lo, min(hi, 255) + 1):
            t.low.append(c)
        if hi >= 256:
            first = max(lo, 256)
            if not t.high or t.high[-1][1] != c:
                t.high.append((first, c))
    assert len(t.low) == 256
    return t


def scan_with(t, text):
    """Runs the tables over a text of lower-case characters (comments and ignorable
    characters aside): the (kind, text) pairs the scanner would make. For tests."""
    out = []
    i = 0

    def cls(ch):
        cp = ord(ch)
        if cp < 256:
            return t.low[cp]
        c = t.high[0][1]
        for first, k in t.high:
            if cp >= first:
                c = k
        return c

    while i < len(text):
        if cs_contains(t.ignore, ord(text[i])):
            i += 1
            continue
        j = i
        s = t.next[0][cls(text[j])]
        j += 1
        if s < 0:
            out.append((t.error, text[i:j]))
            i = j
            continue
        last = None  # (end, kind) of the last complete token before a backing-up state
        while j < len(text):
            n = t.next[s][cls(text[j])]
            if n < 0:
                break
            if t.accept[s] >= 0 and t.accept[n] == -2:
                last = (j, t.accept[s])
            s = n
            j += 1
        k = t.accept[s]
        if k == -2 and last:
            j, k = last
        if k in t.nonempty and j - i <= 2:
            k = -1
        out.append((t.error if k < 0 else k, text[i:j]))
        i = j
    return out
