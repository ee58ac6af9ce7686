"""Reading a dialect grammar file: token declarations, entries, scanner sections and
rules, with inheritance from a parent grammar (%extends). The result is one resolved
Grammar: the parent's rules and tokens with the child's overrides, additions and removals
applied. See README.md in this folder for the file syntax."""
import os
import re


class GrammarError(Exception):
    pass


def fail(msg):
    raise GrammarError(msg)


# --- Rule trees -----------------------------------------------------------------------

class Node:
    pass


class T(Node):
    """A terminal: a token kind, named as in the grammar (Identifier, SELECT, "(")."""

    def __init__(self, name):
        self.name = name


class NT(Node):
    """A call of another production."""

    def __init__(self, name):
        self.name = name


class Seq(Node):
    def __init__(self, items):
        self.items = items


class Opt(Node):
    """[ body ]: records 1 when taken, 0 when skipped."""

    def __init__(self, body, preds):
        self.body = body
        self.preds = preds


class Rep(Node):
    """{ body }: records 1 before each pass, 0 on leaving."""

    def __init__(self, body, preds):
        self.body = body
        self.preds = preds


class Branch:
    def __init__(self, preds, label, body):
        self.preds = preds
        self.label = label
        self.body = body


class Alt(Node):
    """( A | B | ... ): records the index of the alternative taken."""

    def __init__(self, branches):
        self.branches = branches


class Pred:
    """A predicate at the start of an alternative, an optional part or a repetition body.

    kind: 'flag' (name, neg), 'version' (op, value), 'next' (kinds, neg: the next token
    is / is not one of kinds), 'next2' (the same for the token after it), 'filter'
    (a parser member bool Name(int tokenIndex) const)."""

    def __init__(self, kind, **kw):
        self.kind = kind
        self.__dict__.update(kw)

    def text(self):
        if self.kind == 'flag':
            return '?%s%s' % ('!' if self.neg else '', self.name)
        if self.kind == 'version':
            return '?version%s%d' % (self.op, self.value)
        if self.kind in ('next', 'next2'):
            return '?%s%s(%s)' % (self.kind, 'not' if self.neg else '', ' '.join(self.names))
        return '?filter(%s)' % self.name


class Rule:
    def __init__(self, name, body, origin):
        self.name = name
        self.body = body        # Seq
        self.origin = origin    # name of the grammar file that gave this body


# --- Tokens ---------------------------------------------------------------------------

class Kind:
    def __init__(self, num, gname, cname, sort, text=None):
        self.num = num
        self.gname = gname    # name in rules: Identifier, SELECT, "("
        self.cname = cname    # C++ name: Identifier, kwSELECT, LeftParen
        self.sort = sort      # 'token', 'symbol' or 'keyword'
        self.text = text      # keyword text (lower case) or symbol text


class TokenTable:
    def __init__(self):
        self.by_name = {}   # gname -> Kind
        self.by_num = {}    # num -> Kind

    def copy(self):
        t = TokenTable()
        t.by_name = dict(self.by_name)
        t.by_num = dict(self.by_num)
        return t

    def next_free(self):
        return max(self.by_num) + 1 if self.by_num else 0

    def add(self, kind, where):
        if kind.gname in self.by_name:
            fail('%s: token %s declared twice' % (where, kind.gname))
        if kind.num in self.by_num:
            fail('%s: token kind %d declared twice (%s and %s)' % (where, kind.num, self.by_num[kind.num].gname,
                                                                    kind.gname))
        for k in self.by_name.values():
            if k.cname == kind.cname:
                fail('%s: C++ name %s given twice' % (where, kind.cname))
        self.by_name[kind.gname] = kind
        self.by_num[kind.num] = kind

    def remove(self, gname, where):
        k = self.by_name.pop(gname, None)
        if k is None:
            fail('%s: cannot remove unknown token %s' % (where, gname))
        del self.by_num[k.num]

    def resolve(self, name):
        """A kind by its grammar name or its C++ name."""
        k = self.by_name.get(name)
        if k:
            return k
        for k in self.by_name.values():
            if k.cname == name:
                return k
        return None

    def keywords(self):
        return sorted((k for k in self.by_name.values() if k.sort == 'keyword'), key=lambda k: k.num)

    def symbols(self):
        return sorted((k for k in self.by_name.values() if k.sort == 'symbol'), key=lambda k: k.num)


def keyword_name(word):
    """The name of a keyword in rules: upper case, "-" and "$" as "_" (end-exec is END_EXEC,
    rdb$db_key RDB_DB_KEY)."""
    return word.upper().replace('-', '_').replace('$', '_')


# --- The resolved grammar ----------------------------------------------------------------

ENTRIES = ('Statement', 'ObjectName', 'Expression', 'SelectItem', 'Condition', 'FromSource', 'Identifier')


class Grammar:
    def __init__(self):
        self.name = None          # file stem
        self.path = None
        self.files = []           # every grammar file read, parents first
        self.prefix = None
        self.parser_base = ('TzqBaseParser', 'zqBaseParser.h')
        self.tokens = TokenTable()
        self.entries = {}         # entry -> production
        self.rules = {}           # name -> Rule, in order
        self.scanners = {}        # scanner class name -> ScannerSpec (zqscanner)
        self.scanner_order = []
        self.expect = {}          # production -> origin grammar of the declaration
        self.memo = set()
        self.greedy = set()       # productions whose repetitions leave only where no pass can begin
        self.set_flags = {}       # production -> [(flag, value)]: flags it sets for its extent
        # (flag, production, label): the production at the end of that labelled alternative is
        # recognised with the flag on; the look-ahead past a production with the flag off
        # leaves out what may follow it only through there (see Analysis.narrow).
        self.tail_contexts = []

    def kind(self, gname):
        return self.tokens.by_name[gname].num


# --- Reading ---------------------------------------------------------------------------------

_LABEL = re.compile(r'([A-Za-z_]\w*):(?![:=])')
_WORD = re.compile(r'[A-Za-z_][\w\-]*')
_VERSION = re.compile(r'\?version(>=|<=|==|!=|<|>)(\d+)')
_PRED = re.compile(r'\?(!?)([A-Za-z_]\w*)')


def tokenize_rules(text, where):
    """Cuts the rule section into (token, line) pairs."""
    out = []
    line = 1
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
            i += 1
            continue
        if c.isspace():
            i += 1
            continue
        if c == '#':
            while i < n and text[i] != '\n':
                i += 1
            continue
        if text.startswith('::=', i):
            out.append(('::=', line))
            i += 3
            continue
        if c == '"':
            j = text.find('"', i + 1)
            if j < 0 or '\n' in text[i:j]:
                fail('%s:%d: unterminated symbol' % (where, line))
            out.append((text[i:j + 1], line))
            i = j + 1
            continue
        if c in '()[]{}|;':
            out.append((c, line))
            i += 1
            continue
        if c == 'ε':
            out.append(('ε', line))
            i += 1
            continue
        if c == '?':
            m = _VERSION.match(text, i)
            if m:
                out.append((('pred', Pred('version', op=m.group(1), value=int(m.group(2)))), line))
                i = m.end()
                continue
            m = _PRED.match(text, i)
            if not m:
                fail('%s:%d: cannot read predicate at %r' % (where, line, text[i:i + 20]))
            neg, name = m.group(1) == '!', m.group(2)
            i = m.end()
            args = None
            if i < n and text[i] == '(':
                j = i + 1
                args = []
                while True:
                    while j < n and text[j] in ' \t':
                        j += 1
                    if j >= n or text[j] == '\n':
                        fail('%s:%d: unterminated predicate ?%s' % (where, line, name))
                    if text[j] == ')':
                        j += 1
                        break
                    if text[j] == '"':
                        k = text.find('"', j + 1)
                        if k < 0:
                            fail('%s:%d: unterminated symbol in ?%s' % (where, line, name))
                        args.append(text[j:k + 1])
                        j = k + 1
                        continue
                    m2 = _WORD.match(text, j)
                    if not m2:
                        fail('%s:%d: cannot read the arguments of ?%s' % (where, line, name))
                    args.append(m2.group(0))
                    j = m2.end()
                i = j
            out.append((('pred', make_pred(neg, name, args, where, line)), line))
            continue
        m = _LABEL.match(text, i)
        if m:
            out.append((('label', m.group(1)), line))
            i = m.end()
            continue
        m = _WORD.match(text, i)
        if m:
            out.append((m.group(0), line))
            i = m.end()
            continue
        fail('%s:%d: cannot read grammar at %r' % (where, line, text[i:i + 30]))
    return out


def make_pred(neg, name, args, where, line):
    if name in ('next', 'nextnot', 'next2', 'next2not'):
        if not args:
            fail('%s:%d: ?%s needs a list of tokens' % (where, line, name))
        if neg:
            fail('%s:%d: write ?%snot(...) instead of ?!%s(...)' % (where, line, name, name))
        base = 'next2' if name.startswith('next2') else 'next'
        return Pred(base, names=args, neg=name.endswith('not'))
    if name == 'filter':
        if not args or len(args) != 1 or neg:
            fail('%s:%d: ?filter takes one parser member name' % (where, line))
        return Pred('filter', name=args[0])
    if args is not None:
        fail('%s:%d: unknown predicate ?%s(...)' % (where, line, name))
    return Pred('flag', name=name, neg=neg)


class _RuleReader:
    def __init__(self, toks, where):
        self.toks = toks
        self.pos = 0
        self.where = where

    def peek(self):
        return self.toks[self.pos][0] if self.pos < len(self.toks) else None

    def line(self):
        return self.toks[min(self.pos, len(self.toks) - 1)][1] if self.toks else 0

    def err(self, msg):
        fail('%s:%d: %s' % (self.where, self.line(), msg))

    def take(self, expected=None):
        t = self.peek()
        if t is None:
            self.err('unexpected end of grammar')
        if expected is not None and t != expected:
            self.err('expected %s, found %s' % (expected, show(t)))
        self.pos += 1
        return t

    def preds(self):
        out = []
        while isinstance(self.peek(), tuple) and self.peek()[0] == 'pred':
            out.append(self.take()[1])
        return out

    def seq(self, stops):
        items = []
        while self.peek() not in stops:
            t = self.take()
            if t == '(':
                items.append(self.group())
            elif t == '[':
                p = self.preds()
                items.append(Opt(self.seq({']'}), p))
                self.take(']')
            elif t == '{':
                p = self.preds()
                items.append(Rep(self.seq({'}'}), p))
                self.take('}')
            elif t == 'ε':
                pass
            elif isinstance(t, tuple):
                self.err('%s only at the start of an alternative, an optional part or a repetition' % show(t))
            elif t.startswith('"'):
                items.append(T(t))
            elif t[0].islower():
                items.append(NT(t))
            elif t in ('|', ')', ']', '}', ';', '::='):
                self.err('unexpected %s' % t)
            else:
                items.append(T(t))
        return Seq(items)

    def group(self):
        branches = []
        while True:
            label = None
            p = self.preds()
            if isinstance(self.peek(), tuple) and self.peek()[0] == 'label':
                label = self.take()[1]
                p += self.preds()
            branches.append(Branch(p, label, self.seq({'|', ')'})))
            if self.take() == ')':
                break
        return Alt(branches)


def show(t):
    if isinstance(t, tuple):
        return t[1].text() if t[0] == 'pred' else t[1] + ':'
    return t


def parse_rules(text, where):
    """Statements of a rule section: (op, name, body, line) with op 'define', 'override'
    or 'remove' (body None)."""
    r = _RuleReader(tokenize_rules(text, where), where)
    out = []
    while r.peek() is not None:
        line = r.line()
        t = r.take()
        if t == 'remove':
            names = []
            while r.peek() != ';':
                n = r.take()
                if not isinstance(n, str) or not n[0].islower():
                    r.err('production name expected after remove, found %s' % show(n))
                names.append(n)
            r.take(';')
            for n in names:
                out.append(('remove', n, None, line))
            continue
        op = 'define'
        if t == 'override':
            op = 'override'
            t = r.take()
        if not isinstance(t, str) or not t[0].islower():
            r.err('production name expected, found %s' % show(t))
        r.take('::=')
        body = r.seq({';'})
        r.take(';')
        out.append((op, t, body, line))
    return out


def read_grammar(path, _seen=None):
    path = os.path.abspath(path)
    seen = _seen or []
    if path in seen:
        fail('%s: grammar extends itself' % path)
    seen = seen + [path]
    where = os.path.basename(path)
    try:
        text = open(path, encoding='utf-8').read()
    except OSError as e:
        fail('%s: %s' % (where, e.strerror))
    lines = text.split('\n')
    g = Grammar()
    g.name = os.path.splitext(os.path.basename(path))[0]
    g.path = path
    own_tokens = False
    parent = None
    i = 0
    rule_start = None
    pending_tokens = []   # (kind objects) declared by this file, applied after %extends
    remove_tokens = []
    scanner_sections = []
    expect = []
    own_set_flags = []    # (production, flag, value, where)
    own_tail_contexts = []  # (flag, production, label, where)
    imports = []          # (grammar path, [production], where)
    while i < len(lines):
        line = lines[i]
        i += 1
        s = line.strip()
        if not s or s.startswith('#'):
            continue
        parts = s.split()
        d = parts[0]
        at = '%s:%d' % (where, i)
        if d == '%grammar':
            rule_start = i
            break
        if d == '%extends':
            if parent or pending_tokens:
                fail('%s: %%extends must come first' % at)
            if len(parts) != 2:
                fail('%s: %%extends takes one grammar file' % at)
            ppath = os.path.join(os.path.dirname(path), parts[1])
            parent = read_grammar(ppath, seen)
        elif d == '%prefix':
            g.prefix = parts[1]
        elif d == '%parser-base':
            m = re.match(r'%parser-base\s+(\w+)\s+"([^"]+)"\s*$', s)
            if not m:
                fail('%s: write %%parser-base ClassName "header.h"' % at)
            g.parser_base = (m.group(1), m.group(2))
        elif d == '%tokens':
            if parts[1:] != ['own']:
                fail('%s: only "%%tokens own" is known' % at)
            own_tokens = True
        elif d == '%token':
            num = parse_num(parts, 3, at)
            pending_tokens.append(('token', num, parts[-1], parts[-1], None, at))
        elif d == '%symbol':
            m = re.match(r'%symbol\s+(?:(\d+)\s+)?("[^"]+")\s+(\w+)\s*$', s)
            if not m:
                fail('%s: write %%symbol [N] "text" Name' % at)
            num = int(m.group(1)) if m.group(1) else None
            pending_tokens.append(('symbol', num, m.group(2), m.group(3), m.group(2)[1:-1], at))
        elif d == '%keywords':
            num = int(parts[1]) if len(parts) > 1 else None
            while True:
                if i >= len(lines):
                    fail('%s: %%keywords without %%end' % at)
                kl = lines[i].strip()
                i += 1
                if kl == '%end':
                    break
                if kl.startswith('#'):
                    continue
                for w in kl.split():
                    pending_tokens.append(('keyword', num, keyword_name(w), 'kw' + keyword_name(w), w.lower(),
                                           '%s:%d' % (where, i)))
                    if num is not None:
                        num += 1
        elif d == '%import':
            if len(parts) < 3:
                fail('%s: write %%import <file.grammar> production ...' % at)
            imports.append((os.path.join(os.path.dirname(path), parts[1]), parts[2:], at))
        elif d == '%remove-tokens':
            remove_tokens.extend((n, at) for n in parts[1:])
        elif d == '%entry':
            if len(parts) != 3 or parts[1] not in ENTRIES:
                fail('%s: write %%entry <%s> production' % (at, '|'.join(ENTRIES)))
            g.entries[parts[1]] = parts[2]
        elif d == '%scanner':
            start = i
            body = []
            while True:
                if i >= len(lines):
                    fail('%s: %%scanner without %%end' % at)
                sl = lines[i]
                i += 1
                if sl.strip() == '%end':
                    break
                body.append((i, sl))
            scanner_sections.append((s, start, body, at))
        elif d == '%expect-conflicts':
            expect.extend(parts[1:])
        elif d == '%memo':
            g.memo.update(parts[1:])
        elif d == '%greedy':
            g.greedy.update(parts[1:])
        elif d == '%tail-context':
            m = re.match(r'%tail-context\s+([A-Za-z_]\w*)\s+(\w+)\.(\w+)\s*$', s)
            if not m:
                fail('%s: write %%tail-context Flag production.label' % at)
            own_tail_contexts.append((m.group(1), m.group(2), m.group(3), at))
        elif d == '%set-flag':
            m = re.match(r'%set-flag\s+(!?)([A-Za-z_]\w*)\s+(\w+(?:\s+\w+)*)\s*$', s)
            if not m:
                fail('%s: write %%set-flag [!]Flag production ...' % at)
            for prod in m.group(3).split():
                own_set_flags.append((prod, m.group(2), m.group(1) != '!', at))
        else:
            fail('%s: unknown directive %s' % (at, d))
    if g.prefix is None:
        fail('%s: %%prefix missing' % where)

    # Inherited parts.
    if parent:
        g.files = parent.files + [path]
        if not own_tokens:
            g.tokens = parent.tokens.copy()
        g.entries = dict(parent.entries, **g.entries)
        g.rules = {n: r for n, r in parent.rules.items()}
        g.scanners = dict(parent.scanners)
        g.scanner_order = list(parent.scanner_order)
        g.expect = dict(parent.expect)
        g.memo |= parent.memo
        g.greedy |= parent.greedy
        g.set_flags = {n: list(v) for n, v in parent.set_flags.items()}
        g.tail_contexts = list(parent.tail_contexts)
    else:
        g.files = [path]
        if own_tokens:
            fail('%s: %%tokens own needs %%extends' % where)
    for n, at in remove_tokens:
        g.tokens.remove(n, at)
    for sort, num, gname, cname, text, at in pending_tokens:
        if num is None:
            num = g.tokens.next_free()
        g.tokens.add(Kind(num, gname, cname, sort, text), at)
    if 0 not in g.tokens.by_num:
        fail('%s: token kind 0 (the end of the text) is not declared' % where)

    # Productions taken over from another grammar keep the file they come from, so that
    # tree building written for that file serves them (a grammar that removed them can give
    # them back to a grammar extending it).
    for ipath, names, at in imports:
        source = read_grammar(ipath, seen)
        g.files = [f for f in source.files if f not in g.files] + g.files
        for n in names:
            if n not in source.rules:
                fail('%s: %%import %s: %s has no production %s' % (at, n, os.path.basename(ipath), n))
            if n in g.rules:
                fail('%s: %%import %s: the production is already there (from %s.grammar)'
                     % (at, n, g.rules[n].origin))
            g.rules[n] = source.rules[n]
            if n in source.expect:
                g.expect[n] = source.expect[n]
            if n in source.set_flags:
                g.set_flags[n] = list(source.set_flags[n])

    # Rules.
    inherited = set(g.rules)
    if rule_start is not None:
        text = '\n' * rule_start + '\n'.join(lines[rule_start:])
        defined_here = set()
        for op, name, body, line in parse_rules(text, where):
            at = '%s:%d' % (where, line)
            if name in defined_here:
                fail('%s: production %s defined twice' % (at, name))
            if op == 'remove':
                if name not in g.rules or name not in inherited:
                    fail('%s: remove %s: no such inherited production' % (at, name))
                del g.rules[name]
                g.expect.pop(name, None)
                defined_here.add(name)
                continue
            if op == 'define' and name in inherited:
                fail('%s: production %s is inherited from %s: write "override %s ::= ..."'
                     % (at, name, g.rules[name].origin + '.grammar', name))
            if op == 'override' and name not in inherited:
                fail('%s: override %s: no such inherited production' % (at, name))
            if op == 'override':
                g.expect.pop(name, None)   # an override states its own expected conflicts
            g.rules[name] = Rule(name, body, g.name)
            defined_here.add(name)
    for p in expect:
        g.expect[p] = g.name
    for prod, flag, value, at in own_set_flags:
        if prod not in g.rules:
            fail('%s: %%set-flag names unknown production %s' % (at, prod))
        flags = g.set_flags.setdefault(prod, [])
        flags[:] = [f for f in flags if f[0] != flag] + [(flag, value)]
    for prod in list(g.set_flags):
        if prod not in g.rules:   # removed by this grammar
            del g.set_flags[prod]
    for flag, prod, label, at in own_tail_contexts:
        g.tail_contexts = [t for t in g.tail_contexts if t[0] != flag] + [(flag, prod, label)]
    if len(g.tail_contexts) > 1:
        fail('%s: one %%tail-context at most' % where)

    # Scanners (read after the tokens, which they name).
    from zqscanner import read_scanner_section
    for header, start, body, at in scanner_sections:
        spec = read_scanner_section(g, header, body, where, at)
        if spec.name not in g.scanners:
            g.scanner_order.append(spec.name)
        g.scanners[spec.name] = spec
    if not scanner_sections and parent and g.scanner_order:
        # No section of its own: the grammar's token kinds may differ from the parent's, so it
        # gets <prefix>Scanner, the parent's own first scanner over its own tokens.
        own = [n for n in parent.scanner_order if parent.scanners[n].origin == parent.name] or parent.scanner_order
        spec = read_scanner_section(g, '%%scanner %sScanner : %s' % (g.prefix, own[0]), [], where, where)
        g.scanner_order.append(spec.name)
        g.scanners[spec.name] = spec

    check(g, where)
    return g


def parse_num(parts, expected_len, at):
    if len(parts) == expected_len:
        try:
            return int(parts[1])
        except ValueError:
            pass
    elif len(parts) == expected_len - 1:
        return None
    fail('%s: write %s [N] Name' % (at, parts[0]))


def walk(node, fn):
    fn(node)
    if isinstance(node, Seq):
        for it in node.items:
            walk(it, fn)
    elif isinstance(node, (Opt, Rep)):
        walk(node.body, fn)
    elif isinstance(node, Alt):
        for b in node.branches:
            walk(b.body, fn)


def branches(node):
    """Every alternative of every group below node, as (index in its group, branch), in
    grammar order (a branch before the groups inside it)."""
    found = []

    def visit(n):
        if isinstance(n, Alt):
            for i, b in enumerate(n.branches):
                found.append((i, b))
                visit(b.body)
        elif isinstance(n, Seq):
            for it in n.items:
                visit(it)
        elif isinstance(n, (Opt, Rep)):
            visit(n.body)
    visit(node)
    return found


def preds_of(node):
    if isinstance(node, (Opt, Rep)):
        return node.preds
    if isinstance(node, Alt):
        return [p for b in node.branches for p in b.preds]
    return []


CPP_WORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq kProd'''.split())


def check(g, where):
    """References, labels and predicates of the resolved grammar."""
    for e, p in g.entries.items():
        if p not in g.rules:
            fail('%s: entry %s names unknown production %s' % (where, e, p))
    for name, rule in g.rules.items():
        labels = {}

        def visit(node, name=name, rule=rule, labels=labels):
            at = '%s: production %s (from %s.grammar)' % (where, name, rule.origin)
            if isinstance(node, NT) and node.name not in g.rules:
                fail('%s uses unknown production %s' % (at, node.name))
            if isinstance(node, T) and node.name not in g.tokens.by_name:
                fail('%s uses unknown token %s' % (at, node.name))
            for p in preds_of(node):
                if p.kind in ('next', 'next2'):
                    for w in p.names:
                        if w not in g.tokens.by_name:
                            fail('%s: unknown token %s in %s' % (at, w, p.text()))
            if isinstance(node, Alt):
                for i, b in enumerate(node.branches):
                    if b.label in CPP_WORDS:
                        fail('%s: label %s is a C++ keyword' % (at, b.label))
                    if b.label:
                        if b.label in labels and labels[b.label] != i:
                            fail('%s: label %s names alternatives %d and %d' % (at, b.label, labels[b.label], i))
                        labels[b.label] = i
                if any(b.label for b in node.branches) and len({b.label for b in node.branches if b.label}) != \
                        len([b for b in node.branches if b.label]):
                    fail('%s: a label is used twice in one group' % at)
        walk(rule.body, visit)
