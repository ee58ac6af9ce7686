"""Tests of the grammar generator: small grammars in, its decisions and reports out."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

from zqgrammar import GrammarError, read_grammar  # noqa: E402
from zqanalysis import Analysis  # noqa: E402
from zqemit import Emitter  # noqa: E402
from zqgen import check_analysis  # noqa: E402
from zqscanner import build_tables, scan_with  # noqa: E402

TOKENS = '''%token 0 EndOfText
%token 1 Word
%symbol 2 "(" LeftParen
%symbol 3 ")" RightParen
%keywords 4
a b c
%end
%token 7 Bad
'''

SCANNER = '''%scanner
error Bad
ignore [\\x01-\\x20]
lookup Word
token Word = [a-z]+
%end
'''


class GrammarFiles:
    """Grammar files in a scratch folder, named by their stems."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name + '.grammar')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def read(self, name, text):
        return read_grammar(self.write(name, text))


def base(rules, extra=''):
    return '%prefix T\n' + TOKENS + '%entry Statement s\n' + extra + SCANNER + '%grammar\n' + rules


class Inheritance(unittest.TestCase):
    def setUp(self):
        self.files = GrammarFiles()
        self.files.write('parent', base('s ::= x y ;\nx ::= A ;\ny ::= ( first: B | second: C ) ;\n'))

    def child(self, rules, head=''):
        return self.files.read('child', '%extends parent.grammar\n%prefix K\n' + head + '%grammar\n' + rules)

    def test_override_add_remove_keep_the_parent_order_and_origins(self):
        g = self.child('z ::= C ;\noverride s ::= x z ;\nremove y ;\n')
        self.assertEqual(list(g.rules), ['s', 'x', 'z'])
        self.assertEqual({n: r.origin for n, r in g.rules.items()}, {'s': 'child', 'x': 'parent', 'z': 'child'})
        self.assertEqual(g.prefix, 'K')
        # Without a scanner section of its own the child scans with the parent's, over its own tokens.
        self.assertEqual(g.scanners['KScanner'].origin, 'child')
        self.assertEqual(len(Emitter(g).own_scanners()), 1)

    def test_mistakes_name_the_production(self):
        cases = [
            ('y ::= A ;', 'production y is inherited from parent.grammar: write "override y ::= ..."'),
            ('override w ::= A ;', 'override w: no such inherited production'),
            ('remove w ;', 'remove w: no such inherited production'),
            ('override s ::= x ;', 'no entry reaches production y (remove it)'),
            ('override s ::= x q ;', 'production s (from child.grammar) uses unknown production q'),
        ]
        for rules, message in cases:
            with self.subTest(rules=rules):
                with self.assertRaises(GrammarError) as e:
                    g = self.child(rules)
                    check_analysis(g, Analysis(g))
                self.assertIn(message, str(e.exception))

    def test_own_token_table_renumbers_and_must_hold_the_inherited_names(self):
        own = '%tokens own\n%token 0 EndOfText\n%token 1 Word\n%symbol 8 "(" LeftParen\n' \
              '%symbol 9 ")" RightParen\n%keywords 10\nc b a\n%end\n%token 20 Bad\n'
        g = self.child('', own)
        self.assertEqual(g.kind('A'), 12)
        self.assertEqual(g.kind('"("'), 8)
        with self.assertRaises(GrammarError) as e:
            self.child('', own.replace('c b a', 'c b'))
        self.assertIn('uses unknown token A', str(e.exception))

    def test_import_gives_back_a_production_with_its_origin(self):
        # The child drops y; a grandchild takes it back from the parent, still as the parent's rule.
        self.files.write('child', '%extends parent.grammar\n%prefix K\n%grammar\noverride s ::= x ;\nremove y ;\n')
        g = self.files.read('grand', '%extends child.grammar\n%prefix G\n%import parent.grammar y\n%grammar\n'
                            'override s ::= x y ;\n')
        self.assertEqual({n: r.origin for n, r in g.rules.items()}, {'s': 'grand', 'x': 'parent', 'y': 'parent'})
        check_analysis(g, Analysis(g))
        self.assertIn('struct y {\n      static constexpr int kProd = kProd_y;\n      static constexpr std::string_view '
                      'kGrammar = "parent";', Emitter(g).pars_h())
        cases = [
            ('%import parent.grammar w\n', '', '%import w: parent.grammar has no production w'),
            ('%import parent.grammar x\n', '', '%import x: the production is already there (from parent.grammar)'),
            ('%import parent.grammar y\n', 'y ::= A ;\n', 'production y is inherited from parent.grammar'),
        ]
        for head, rules, message in cases:
            with self.subTest(head=head, rules=rules):
                with self.assertRaises(GrammarError) as e:
                    self.files.read('grand', '%extends child.grammar\n%prefix G\n' + head + '%grammar\n' + rules)
                self.assertIn(message, str(e.exception))

    def test_a_dollar_in_a_keyword_is_an_underscore_in_rules(self):
        g = self.files.read('dollar', '%extends parent.grammar\n%prefix D\n%keywords 30\nrdb$db_key\n%end\n'
                            '%grammar\noverride x ::= ( A | RDB_DB_KEY ) ;\n')
        k = g.tokens.resolve('RDB_DB_KEY')
        self.assertEqual((k.num, k.cname, k.text), (30, 'kwRDB_DB_KEY', 'rdb$db_key'))


class Labels(unittest.TestCase):
    def test_labels_become_constants_and_a_fully_labelled_group_a_dispatch(self):
        g = GrammarFiles().read('g', base('s ::= ( one: A | two: B x ) ;\nx ::= ( C | A ) ;\n'))
        h = Emitter(g).pars_h()
        self.assertIn('enum : int { one = 0, two = 1 };', h)
        self.assertIn('case 0: return b.s_one(r, static_cast<A&&>(a)...);', h)
        self.assertIn('default: return b.s_two(r, static_cast<A&&>(a)...);', h)
        self.assertNotIn('Dispatch_x', h)
        self.assertIn('static constexpr std::string_view kGrammar = "g";', h)

    def test_a_labelled_alternative_beginning_with_a_labelled_group_gets_its_dispatch(self):
        g = GrammarFiles().read('g', base('s ::= ( one: A | two: ( three: B | four: C x ) [ A ] '
                                          '| five: ( six: B | C ) ) ;\nx ::= ( C | A ) ;\n'))
        h = Emitter(g).pars_h()
        self.assertIn('enum : int { one = 0, two = 1, three = 0, four = 1, five = 2, six = 0 };', h)
        nested = h[h.index('Dispatch_s_two('):]
        nested = nested[:nested.index('  }\n  }')]
        self.assertIn('case 0: return b.s_three(r, static_cast<A&&>(a)...);', nested)
        self.assertIn('default: return b.s_four(r, static_cast<A&&>(a)...);', nested)
        self.assertNotIn('Dispatch_s_five', h)  # not every alternative of its group is labelled

    def test_a_dispatch_named_as_another_is_refused(self):
        g = GrammarFiles().read('g', base('s ::= ( one: A | two: ( three: B | four: C ) ) ;\n'
                                          's_two ::= ( five: A | six: B ) ;\n'))
        with self.assertRaises(GrammarError) as e:
            Emitter(g).pars_h()
        self.assertIn('the dispatch of alternative two of s has the name of another dispatch (s_two)', str(e.exception))

    def test_bad_labels_are_refused(self):
        for rules, message in [('s ::= ( one: A | one: B ) ;', 'label one'),
                               ('s ::= ( case: A | B ) ;', 'label case is a C++ keyword')]:
            with self.subTest(rules=rules):
                with self.assertRaises(GrammarError) as e:
                    GrammarFiles().read('g', base(rules))
                self.assertIn(message, str(e.exception))


class LargeGroups(unittest.TestCase):
    """A dialect whose keywords are names: groups of many one-token alternatives and guards
    over many kinds."""

    def test_keyword_names_by_lookup_and_second_tokens_by_kind(self):
        words = ['w%d' % i for i in range(70)]
        g = GrammarFiles().read('g', '%prefix T\n%token 0 EndOfText\n%token 1 Word\n%keywords 2\n' + ' '.join(words) +
                                '\n%end\n%token 80 Bad\n%entry Statement s\n' + SCANNER +
                                '%grammar\ns ::= [ name ] W0 ;\nname ::= ( ' +
                                ' | '.join(w.upper() for w in words) + ' ) ;\n')
        cpp = Emitter(g).grammar_cpp()
        self.assertIn('static constexpr int16_t kIndex', cpp)  # the alternative found by the kind
        self.assertNotIn('case 69:', cpp)
        # The optional name is entered only where W0 follows it: a table by first kind.
        self.assertIn('PairPassIndexed(kPairs', cpp)
        self.assertRegex(cpp, r'constexpr const TzqKindSet\* kPairs\d+\[\] = \{nullptr, nullptr, &kSet')

    def test_second_tokens_of_a_few_kinds_by_a_byte_per_kind_and_equal_tables_once(self):
        words = ['w%d' % i for i in range(7)]
        g = GrammarFiles().read('g', '%prefix T\n%token 0 EndOfText\n%token 1 Word\n%keywords 2\n' + ' '.join(words) +
                                '\n%end\n%token 80 Bad\n%entry Statement s\n' + SCANNER +
                                '%grammar\ns ::= [ name ] W0 ;\nname ::= ( ' +
                                ' | '.join(w.upper() for w in words[1:]) + ' ) ;\n')
        cpp = Emitter(g).grammar_cpp()
        # w1..w6 (kinds 3..8) enter the optional name only before W0: the set in slot 2.
        self.assertRegex(cpp, r'constexpr uint8_t (kPairs\d+)Index\[\] = \{0, 0, 0, 2, 2, 2, 2, 2, 2\};')
        self.assertIn('PairPassByKind(kPairs', cpp)
        tables = [line.split(' = ')[1] for line in cpp.splitlines() if line.startswith('constexpr TzqKindPair ')]
        self.assertEqual(len(tables), len(set(tables)))
        self.assertEqual(cpp.count('constexpr uint8_t kPairs'), 1)


class Conflicts(unittest.TestCase):
    def analyse(self, rules, extra=''):
        g = GrammarFiles().read('g', base(rules, extra))
        return check_analysis(g, Analysis(g))

    def test_an_undeclared_conflict_fails_naming_branches_and_tokens(self):
        with self.assertRaises(GrammarError) as e:
            self.analyse('s ::= ( one: A B | two: A B C ) ;')
        self.assertIn('s, group 1: alternative 0 (one) and alternative 1 (two), e.g. on A B', str(e.exception))

    def test_declared_conflicts_pass_and_stale_declarations_fail(self):
        self.assertEqual(len(self.analyse('s ::= ( A B | A B C ) ;', '%expect-conflicts s\n')), 1)
        with self.assertRaises(GrammarError) as e:
            self.analyse('s ::= ( A | B ) ;', '%expect-conflicts s\n')
        self.assertIn('without a conflict: s', str(e.exception))

    def test_two_tokens_and_token_predicates_settle_a_choice(self):
        self.assertEqual(self.analyse('s ::= ( A B | A C ) ;'), [])
        self.assertEqual(self.analyse('s ::= ( ?next2not(B) A x | A B ) ;\nx ::= [ B ] C ;'), [])
        self.assertEqual(self.analyse('s ::= [ A B ] A B ;', '%expect-conflicts s\n')[0][1], 'optional part 1')

    def test_a_greedy_repetition_leaves_only_where_no_pass_begins(self):
        # A prefix A takes a whole chain, so a chain inside it could also leave at "(" for the
        # chain around it to go on: a conflict, unless the production is greedy.
        rules = 's ::= chain ;\nchain ::= item { "(" item } ;\nitem ::= ( prefixed: A chain | word: Word ) ;\n'
        with self.assertRaises(GrammarError) as e:
            self.analyse(rules)
        self.assertIn('chain, repetition 1: another pass and leaving, e.g. on "(" Word', str(e.exception))
        self.assertEqual(self.analyse(rules, '%greedy chain\n'), [])
        g = GrammarFiles().read('g', base(rules, '%greedy chain\n'))
        code = Emitter(g).grammar_cpp()
        # The exits of the several way points' path are tested against the pass's guard too.
        self.assertRegex(code, r'bool TParser::G\d+\(\[\[maybe_unused\]\] int p_\) \{ return \(.*\) && !\(.*\); \}')
        with self.assertRaises(GrammarError) as err:
            self.analyse(rules, '%greedy chain q\n')
        self.assertIn('%greedy names unknown production q', str(err.exception))

    def test_a_tail_context_narrows_the_look_ahead_outside_it(self):
        # A prefix A takes a whole chain, so "(" may follow a chain where it ends such an
        # operand; outside one, only the end of the text may.
        rules = 's ::= chain ;\nchain ::= item { "(" item } ;\nitem ::= ( prefixed: A chain | word: Word ) ;\n'
        head = '%expect-conflicts chain\n%tail-context InPrefix item.prefixed\n'
        g = GrammarFiles().read('g', base(rules, head))
        a = Analysis(g)
        check_analysis(g, a)  # the full look-ahead keeps the conflict that must be declared
        self.assertEqual(a.follow['chain'], frozenset({0, 2}))
        self.assertEqual(a.narrow().follow['chain'], frozenset({0}))
        e = Emitter(g, a)
        code = e.grammar_cpp()
        # The operand is recognised with the flag on, also when it raises; the guards that the
        # narrow look-ahead decides otherwise test the flag, and the flag keys the remembered
        # outcomes.
        self.assertRegex(code, r'InPrefix = true;\s+R_chain\(L\);')
        self.assertRegex(code, r'\(InPrefix \? \(.*\) : \(.*\)\)')
        self.assertIn('(InPrefix ? 1 : 0)', code)
        header = e.pars_h()
        self.assertIn('bool InPrefix = false;', header)
        self.assertIn('bool WidenLookAhead(bool on) override {', header)
        # Without the directive nothing tests a flag.
        plain = Emitter(GrammarFiles().read('g', base(rules, '%expect-conflicts chain\n'))).grammar_cpp()
        self.assertNotIn('InPrefix', plain)
        for bad, message in (('item.other', 'item has no alternative other'), ('q.prefixed', 'unknown production q'),
                             ('item', 'write %tail-context Flag production.label')):
            with self.assertRaises(GrammarError) as err:
                g = GrammarFiles().read('g', base(rules, '%expect-conflicts chain\n%tail-context F ' + bad + '\n'))
                Emitter(g).grammar_cpp()
            self.assertIn(message, str(err.exception))

    def test_every_cycle_of_calls_passes_a_remembered_production(self):
        g = GrammarFiles().read('g', base('s ::= x ;\nx ::= ( "(" y ")" | A ) ;\ny ::= ( x | B z ) ;\n'
                                          'z ::= ( "(" z ")" | C ) ;\n'))
        memo = Analysis(g).memo_set()
        self.assertTrue('x' in memo or 'y' in memo)
        self.assertIn('z', memo)
        self.assertNotIn('s', memo)

    def test_a_set_flag_is_scoped_to_its_production_and_keys_the_remembered_outcomes(self):
        files = GrammarFiles()
        files.write('parent', base('s ::= x ;\nx ::= ( "(" y ")" | A ) ;\ny ::= ( x | B ) ;\n',
                                   '%set-flag FullCondition y\n'))
        g = files.read('child', '%extends parent.grammar\n%prefix K\n%set-flag !Other y\n%grammar\n')
        self.assertEqual(g.set_flags, {'y': [('FullCondition', True), ('Other', False)]})
        e = Emitter(g)
        code = e.grammar_cpp()
        self.assertIn('FullCondition = true;', code)
        self.assertIn('Other = false;', code)
        slots = len(e.memo)
        self.assertIn('PrepareMemo(%d);' % (slots * 4), code)
        self.assertIn(' + %d * (FullCondition ? 1 : 0) + %d * (Other ? 1 : 0)' % (slots, 2 * slots), code)
        # Removing the production drops its flags; naming an unknown one fails.
        g = files.read('child2', '%extends parent.grammar\n%prefix K\n%grammar\noverride x ::= A ;\nremove y ;\n')
        self.assertEqual(g.set_flags, {})
        with self.assertRaises(GrammarError) as err:
            files.read('child3', '%extends parent.grammar\n%prefix K\n%set-flag Flag q\n%grammar\n')
        self.assertIn('%set-flag names unknown production q', str(err.exception))


class Scanner(unittest.TestCase):
    def tables(self, scanner):
        g = GrammarFiles().read('g', '%prefix T\n' + TOKENS + '%symbol 9 "<" Less\n%symbol 10 "<=" LessEqual\n'
                                '%token 11 Number\n%entry Statement s\n' + scanner + '%grammar\ns ::= A ;\n')
        names = {k.num: k.gname for k in g.tokens.by_name.values()}
        t = build_tables(g, g.scanners['TScanner'])
        return lambda text: [(names[k], s) for k, s in scan_with(t, text)]

    def test_forms_without_backing_up(self):
        scan = self.tables('%scanner\nerror Bad\nignore [ ]\nlookup Word\nclass d = [0-9]\n'
                           'fragment exp = "e" [+\\-]? d+\ntoken Word = [a-z_] [a-z_0-9]*\n'
                           'token Number = d+ ("." d*)? exp? | "." d+\n%end\n')
        self.assertEqual(scan('ab1 12 1.5e-3 1e 1e+x .5 <= < x<y'), [
            ('Word', 'ab1'), ('Number', '12'), ('Number', '1.5e-3'), ('Bad', '1e'), ('Bad', '1e+'), ('Word', 'x'),
            ('Number', '.5'), ('"<="', '<='), ('"<"', '<'), ('Word', 'x'), ('"<"', '<'), ('Word', 'y')])
        self.assertEqual(scan('#'), [('Bad', '#')])

    def test_a_backup_form_that_breaks_off_gives_back_to_the_last_complete_token(self):
        section = ('%scanner\nerror Bad\nignore [ ]\nlookup Word\ntoken Word = [a-z]+\n'
                   'token Number = "ab<=cd" | [0-9]+ ("e" [0-9]+)?\n{}%end\n')
        scan = self.tables(section.format('backup Number\n'))
        self.assertEqual(scan('ab<=cd ab<=c ab<x ab< 1e 1e5'), [
            ('Number', 'ab<=cd'), ('Word', 'ab'), ('"<="', '<='), ('Word', 'c'), ('Word', 'ab'), ('"<"', '<'),
            ('Word', 'x'), ('Word', 'ab'), ('"<"', '<'), ('Number', '1'), ('Word', 'e'), ('Number', '1e5')])
        # Without it the broken form is one error token; other forms never back up.
        scan = self.tables(section.format(''))
        self.assertEqual(scan('ab<x 1e'), [('Bad', 'ab<'), ('Word', 'x'), ('Bad', '1e')])

    def test_symbols_come_before_forms_and_forms_keep_their_order(self):
        scan = self.tables('%scanner\nerror Bad\ntoken Word = [a-z<]+\ntoken Number = [a-z]+\n%end\n')
        self.assertEqual(scan('<'), [('"<"', '<')])
        self.assertEqual(scan('ab'), [('Word', 'ab')])

    def test_a_symbol_without_a_form_of_its_own_is_found_by_the_keyword_lookup(self):
        g = GrammarFiles().read('g', '%prefix T\n' + TOKENS + '%symbol 9 "~" Tilde\n%entry Statement s\n'
                                '%scanner\nerror Bad\nlookup Word\ntoken Word = [a-z~]+\nnosymbol "~"\n%end\n'
                                '%grammar\ns ::= A "~" ;\n')
        names = {k.num: k.gname for k in g.tokens.by_name.values()}
        scan = build_tables(g, g.scanners['TScanner'])
        # The tables read "~" as a word, and the lookup gives it its kind.
        self.assertEqual([(names[k], s) for k, s in scan_with(scan, '~')], [('Word', '~')])
        cpp = Emitter(g, Analysis(g)).scan_cpp()
        self.assertIn('{"~", 1, 9}', cpp)
        self.assertIn('{"a", 1, 4}', cpp)

    def test_nonempty_kinds_refuse_a_text_of_delimiters_only(self):
        scan = self.tables('%scanner\nerror Bad\nignore [ ]\ntoken Word = "[" [^\\]]* "]"\n'
                           'token Number = "\'" [^\']* "\'"\nnonempty Word\n%end\n')
        self.assertEqual(scan("[] [a] ''"), [('Bad', '[]'), ('Word', '[a]'), ('Number', "''")])
        with self.assertRaises(GrammarError) as e:
            self.tables('%scanner\nerror Bad\ntoken Word = [a-z]+\nnonempty Number\n%end\n')('x')
        self.assertIn('nonempty Number: the scanner has no form of that kind', str(e.exception))

    def test_comment_openers_that_need_a_blank_after_them(self):
        g = GrammarFiles().read('g', '%prefix T\n' + TOKENS + '%entry Statement s\n%scanner\nerror Bad\n'
                                'token Word = [a-z]+\ncomment "--" blank-after\ncomment "/*" "*/" nested\n%end\n'
                                '%grammar\ns ::= A ;\n')
        cpp = Emitter(g, Analysis(g)).scan_cpp()
        self.assertIn('{"--", nullptr, false, true}, {"/*", "*/", true, false}', cpp)
        with self.assertRaises(GrammarError) as e:
            GrammarFiles().read('g', '%prefix T\n' + TOKENS + '%entry Statement s\n%scanner\nerror Bad\n'
                                'comment "--" blank\n%end\n%grammar\ns ::= A ;\n')
        self.assertIn('[blank-after]', str(e.exception))

    def test_mistakes_in_the_section_name_the_line(self):
        for section, message in [('token Word = [A-Z]+', 'write letters in lower case'),
                                 ('token Word = [a-z', 'unterminated ['),
                                 ('token Word = (a', ') expected'),
                                 ('token Word = digits+', 'unknown class digits'),
                                 ('comment "/*" nested', 'cannot nest')]:
            with self.subTest(section=section):
                with self.assertRaises(GrammarError) as e:
                    self.tables('%scanner\nerror Bad\n' + section + '\n%end\n')('x')
                self.assertIn(message, str(e.exception))
                self.assertIn('g.grammar', str(e.exception))


if __name__ == '__main__':
    unittest.main()
