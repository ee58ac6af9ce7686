"""Grammar analysis: nullable productions, FIRST and FOLLOW sets (one and two tokens),
the decision points whose branches two tokens of look-ahead cannot tell apart
(conflicts), productions no entry reaches, and the productions whose recognition is
remembered per token position so that nesting costs linear time."""
from zqgrammar import NT, T, Seq, Opt, Rep, Alt, fail
from zqgrammar import branches as grammar_branches


class Analysis:
    def __init__(self, g):
        self.g = g
        self.nullable = {n: False for n in g.rules}
        self.first = {n: frozenset() for n in g.rules}
        changed = True
        while changed:
            changed = False
            for n, r in g.rules.items():
                nl, fs = self.f1(r.body)
                if nl != self.nullable[n] or fs != self.first[n]:
                    self.nullable[n], self.first[n] = nl, fs
                    changed = True
        self._follow1()
        self.first2 = None
        self.follow2 = None

    def kind(self, name):
        return self.g.tokens.by_name[name].num

    # FIRST of one token: (nullable, kinds).
    def f1(self, node):
        if isinstance(node, T):
            return False, frozenset({self.kind(node.name)})
        if isinstance(node, NT):
            return self.nullable[node.name], self.first[node.name]
        if isinstance(node, Seq):
            return self.f1_list(node.items)
        if isinstance(node, (Opt, Rep)):
            return True, self.f1(node.body)[1]
        if isinstance(node, Alt):
            nl, fs = False, frozenset()
            for b in node.branches:
                a, s = self.f1(b.body)
                nl = nl or a
                fs = fs | s
            return nl, fs
        fail('bad node')

    def f1_list(self, items):
        fs = frozenset()
        for it in items:
            nl, f = self.f1(it)
            fs = fs | f
            if not nl:
                return False, fs
        return True, fs

    # Occurrences of productions with what follows them inside their production (but for
    # the node skip).
    def occurrences(self, node, cont, skip=None):
        if node is skip:
            return
        if isinstance(node, NT):
            yield node.name, cont
        elif isinstance(node, Seq):
            for i, it in enumerate(node.items):
                yield from self.occurrences(it, list(node.items[i + 1:]) + cont, skip)
        elif isinstance(node, Opt):
            yield from self.occurrences(node.body, cont, skip)
        elif isinstance(node, Rep):
            yield from self.occurrences(node.body, [node] + cont, skip)
        elif isinstance(node, Alt):
            for b in node.branches:
                yield from self.occurrences(b.body, cont, skip)

    def _follow1(self, skip=None):
        g = self.g
        self.follow = {n: frozenset() for n in g.rules}
        for p in g.entries.values():
            self.follow[p] = frozenset({0})
        occ = [(owner, n, self.f1_list(cont)) for owner, r in g.rules.items()
               for n, cont in self.occurrences(r.body, [], skip)]
        changed = True
        while changed:
            changed = False
            for owner, n, (nl, fs) in occ:
                add = fs | (self.follow[owner] if nl else frozenset())
                if not add <= self.follow[n]:
                    self.follow[n] = self.follow[n] | add
                    changed = True

    # --- A tail context (%tail-context). ---
    def tail_target(self):
        """(flag, node): the production occurrence at the end of the grammar's tail-context
        alternative, or None."""
        if not self.g.tail_contexts:
            return None
        flag, prod, label = self.g.tail_contexts[0]
        if prod not in self.g.rules:
            fail('%%tail-context names unknown production %s' % prod)
        found = [b for _, b in grammar_branches(self.g.rules[prod].body) if b.label == label]
        if not found:
            fail('%%tail-context: %s has no alternative %s' % (prod, label))
        body = found[0].body
        last = body.items[-1] if isinstance(body, Seq) and body.items else body
        if not isinstance(last, NT):
            fail('%%tail-context: alternative %s of %s does not end with a production' % (label, prod))
        return flag, last

    def narrow(self):
        """The analysis for a parse outside the tail context: its FOLLOW sets leave out what
        follows a production only through the tail-context occurrence (a way point whose
        recognition is not inside that occurrence cannot be followed by it). None without a
        tail context."""
        t = self.tail_target()
        if t is None:
            return None
        if getattr(self, '_narrow', None) is None:
            self.compute_follow2()
            n = Analysis.__new__(Analysis)
            n.__dict__.update(self.__dict__)
            n._narrow = None
            n._follow1(t[1])
            n.follow2 = None
            n.compute_follow2(t[1])
            self._narrow = n
        return self._narrow

    # Guard of a branch: the kinds its next token may have. rest is what follows the
    # branch inside the production; past the production's end, its FOLLOW set.
    def guard(self, node, rest, owner):
        nl, fs = self.f1(node) if node is not None else (True, frozenset())
        if not nl:
            return fs
        rn, rf = self.f1_list(rest)
        if not rn:
            return fs | rf
        return fs | rf | self.follow[owner]

    # --- Two tokens: tuples of length 0 to 2. ---
    @staticmethod
    def cat2(a, b):
        out = set()
        bfirst = None
        for x in a:
            if len(x) >= 2:
                out.add(x)
            elif len(x) == 1:
                if bfirst is None:
                    bfirst = {y[:1] for y in b}
                for y in bfirst:
                    out.add(x + y)
            else:
                out |= b
        return frozenset(out)

    def compute_first2(self):
        if self.first2 is not None:
            return
        self.first2 = {n: frozenset() for n in self.g.rules}
        changed = True
        while changed:
            changed = False
            for n, r in self.g.rules.items():
                f = self.f2(r.body)
                if f != self.first2[n]:
                    self.first2[n] = f
                    changed = True

    def f2(self, node):
        if isinstance(node, T):
            return frozenset({(self.kind(node.name),)})
        if isinstance(node, NT):
            return self.first2[node.name]
        if isinstance(node, Seq):
            return self.f2_list(node.items)
        if isinstance(node, Opt):
            return frozenset({()}) | self.f2(node.body)
        if isinstance(node, Rep):
            body = self.f2(node.body)
            acc = frozenset({()})
            while True:
                nxt = frozenset({()}) | self.cat2(body, acc)
                if nxt == acc:
                    return acc
                acc = nxt
        if isinstance(node, Alt):
            out = frozenset()
            for b in node.branches:
                out |= self.f2(b.body)
            return out
        fail('bad node')

    def f2_list(self, items, tail=None):
        acc = frozenset({()})
        for it in items:
            acc = self.cat2(acc, self.f2(it))
            if all(len(x) >= 2 for x in acc):
                return acc
        if tail is not None:
            acc = self.cat2(acc, tail)
        return acc

    def compute_follow2(self, skip=None):
        if self.follow2 is not None:
            return
        self.compute_first2()
        g = self.g
        self.follow2 = {n: frozenset() for n in g.rules}
        for p in g.entries.values():
            self.follow2[p] = frozenset({(0,)})
        occ = [(owner, n, self.f2_list(cont)) for owner, r in g.rules.items()
               for n, cont in self.occurrences(r.body, [], skip)]
        changed = True
        while changed:
            changed = False
            for owner, n, fs in occ:
                add = self.cat2(fs, self.follow2[owner])
                if not add <= self.follow2[n]:
                    self.follow2[n] = self.follow2[n] | add
                    changed = True

    # --- Decision points and conflicts. ---
    def decision_points(self):
        """(production, description, [(branch name, look-ahead pairs)]) of every group,
        optional part and repetition."""
        self.compute_follow2()
        for n in sorted(self.g.greedy):
            if n not in self.g.rules:
                fail('%%greedy names unknown production %s' % n)
        out = []
        for owner, r in self.g.rules.items():
            counter = [0]
            self._points(owner, r.body, [], out, counter)
        return out

    def _la(self, items, owner, preds=()):
        la = self.f2_list(items, self.follow2[owner])
        for p in preds:
            if p.kind in ('next', 'next2'):
                ks = {self.kind(n) for n in p.names}
                pos = 0 if p.kind == 'next' else 1

                def at(x, pos=pos):
                    return x[pos] if len(x) > pos else 0
                la = frozenset(x for x in la if (at(x) in ks) != p.neg)
        return la

    def _points(self, owner, node, cont, out, counter):
        if isinstance(node, Seq):
            for i, it in enumerate(node.items):
                self._points(owner, it, list(node.items[i + 1:]) + cont, out, counter)
        elif isinstance(node, Opt):
            counter[0] += 1
            out.append((owner, 'optional part %d' % counter[0],
                        [('taken', self._la([node.body] + cont, owner, node.preds)),
                         ('skipped', self._la(cont, owner))]))
            self._points(owner, node.body, cont, out, counter)
        elif isinstance(node, Rep):
            counter[0] += 1
            again = self._la([node.body, node] + cont, owner, node.preds)
            leave = self._la(cont, owner)
            if owner in self.g.greedy:  # it leaves only where no pass can begin
                leave = leave - again
            out.append((owner, 'repetition %d' % counter[0], [('another pass', again), ('leaving', leave)]))
            self._points(owner, node.body, [node] + cont, out, counter)
        elif isinstance(node, Alt):
            counter[0] += 1
            branches = []
            for i, b in enumerate(node.branches):
                name = 'alternative %d%s' % (i, ' (%s)' % b.label if b.label else '')
                branches.append((name, self._la([b.body] + cont, owner, b.preds)))
            out.append((owner, 'group %d' % counter[0], branches))
            for b in node.branches:
                self._points(owner, b.body, cont, out, counter)

    def conflicts(self):
        """(production, where, branch a, branch b, sample pair) for every two branches of
        a decision point that two tokens cannot tell apart."""
        names = {k.num: k.gname for k in self.g.tokens.by_name.values()}
        out = []
        for owner, where, branches in self.decision_points():
            for i in range(len(branches)):
                for j in range(i + 1, len(branches)):
                    common = branches[i][1] & branches[j][1]
                    if common:
                        sample = min(common)
                        out.append((owner, where, branches[i][0], branches[j][0],
                                    ' '.join(names.get(k, str(k)) for k in sample) or 'the end'))
        return out

    # --- Reachability and remembered productions. ---
    def callees(self, name):
        out = []

        def visit(node):
            if isinstance(node, NT):
                out.append(node.name)
            elif isinstance(node, Seq):
                for it in node.items:
                    visit(it)
            elif isinstance(node, (Opt, Rep)):
                visit(node.body)
            elif isinstance(node, Alt):
                for b in node.branches:
                    visit(b.body)
        visit(self.g.rules[name].body)
        return out

    def unreachable(self):
        seen = set()
        work = list(self.g.entries.values())
        while work:
            n = work.pop()
            if n in seen:
                continue
            seen.add(n)
            work.extend(self.callees(n))
        return [n for n in self.g.rules if n not in seen]

    def memo_set(self):
        """Productions remembered per position: a set that every cycle of the call graph
        passes through (picked greedily), plus those the grammar names with %memo."""
        graph = {n: set(self.callees(n)) for n in self.g.rules}
        chosen = set()
        while True:
            changed = True
            while changed:  # drop nodes that lie on no cycle
                changed = False
                indeg = {n: 0 for n in graph}
                for n, cs in graph.items():
                    for c in cs:
                        if c in indeg:
                            indeg[c] += 1
                for n in list(graph):
                    outs = [c for c in graph[n] if c in graph]
                    if indeg[n] == 0 or not outs:
                        del graph[n]
                        changed = True
                for n in graph:
                    graph[n] = {c for c in graph[n] if c in graph}
            if not graph:
                break
            loops = [n for n in graph if n in graph[n]]
            if loops:
                pick = loops
            else:
                indeg = {n: 0 for n in graph}
                for n, cs in graph.items():
                    for c in cs:
                        indeg[c] += 1
                order = list(self.g.rules)
                pick = [max(graph, key=lambda n: (indeg[n] * len(graph[n]), -order.index(n)))]
            for n in pick:
                chosen.add(n)
                del graph[n]
            for n in graph:
                graph[n] -= set(pick)
        for n in self.g.memo:
            if n not in self.g.rules:
                fail('%%memo names unknown production %s' % n)
        return [n for n in self.g.rules if n in chosen or n in self.g.memo]
