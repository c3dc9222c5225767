/*
 * Turns the text of a calculation formula into a tree of nodes in one pass, and answers smaller
 * questions about names and variables with the same rules. A lexer cuts the text into tokens on
 * demand; a recursive parser holds one current token, resolves names against the table, field and
 * function catalogs as it meets them, and fills the nodes. Faults travel back as errors that carry
 * the span of text at fault, and the first one ends the parse. Depth is limited twice, once for
 * the recursion while reading and once for the height of the finished tree. The lexer and parser
 * refer to the caller's text without copying it, so that text must outlive them.
 */
#include "dbcore/DBCalc.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"

#include <algorithm>
#include <cmath>

namespace Quarn {

// The code goes in twice, as the error itself and as its extended error, and the span travels as
// an attached detail. The span is counted in UTF-16 units with the end exclusive: a fault on the
// second character of a formula is 1 to 2.
DBError DBScanError::Make(int32_t code, int32_t begin, int32_t end) {
    DBError error(code);
    error.AttachExtendedError(code);
    error.AttachDetail(new DBScanError(begin, end));
    return error;
}

namespace {

constexpr char16_t kPilcrow = u'\u00B6';

// From U+00C0 upwards a unit counts as a letter unless it is the multiplication or division sign
// or one of the three comparison signs, which must stay out of names so that "a≤b" splits into
// three tokens. The test is on single UTF-16 units, so both halves of a surrogate pair pass.
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7 &&
                                                                                   c != kPilcrow && c != u'\u2260' &&
                                                                                   c != u'\u2264' && c != u'\u2265');
}

// Digits and the dot may follow but not lead: "a.b2" is one name, while "2a" reads as the number 2
// and then the name "a".
bool IsNameChar(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.';
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Folds ASCII letters only, by adding 32 to the capitals; "É" and "é" stay different. Operator
// words, parameter names and parameter words are compared this way.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

/// The word operators, as one name token would read them.
char16_t WordOperator(std::u16string_view word) {
    // The letters returned here are the operator codes that Precedence and Unary test for, so the
    // three must change together. Zero means that the word is no operator, which lets callers use
    // the result as a condition.
    if (EqualsNoCase(word, u"and")) return u'a';
    if (EqualsNoCase(word, u"or")) return u'o';
    if (EqualsNoCase(word, u"xor")) return u'x';
    if (EqualsNoCase(word, u"not")) return u'n';
    return 0;
}

// The span is half open, in UTF-16 units from the start of the formula. Operators with two
// characters or a word are folded to one code in op: "!" for not equal, "l" for less or equal, "g"
// for greater or equal, and the letters of WordOperator. For text and quoted names, text holds the
// content with its escapes already resolved.
struct Token {
    enum Kind { kEnd, kNumber, kText, kName, kQuotedName, kVariable, kOperator, kOpen, kClose, kSeparator, kQualifier,
                kBracketOpen, kBracketClose };
    Kind kind{kEnd};
    int32_t begin{0};
    int32_t end{0};
    char16_t op{0};
    double number{0};
    unistring text;
};

// Keeps nothing but a position between calls, so a caller can move on past a fault with SetPos and
// go on reading.
class Lexer {
public:
    explicit Lexer(const unistring& text) : mText(text) {}

    /// The next token, or the error of a text that cannot be one.
    DBError Next(Token& token) {
        // Comments go first; otherwise the slash that opens one would be taken for a division.
        DBError error = SkipSpaceAndComments();
        if (error.IsError()) return error;
        // Clears what the last token left behind, such as op or number, since each branch below
        // fills only the members it needs.
        token = Token{};
        token.begin = static_cast<int32_t>(mPos);
        if (mPos >= mText.size()) {
            token.end = token.begin;
            return {};
        }
        const char16_t c = mText[mPos];
        // For tokens of one character. The branches that take two characters come before the ones
        // for their first character alone, or "<=" would end as "<" followed by a stray "=".
        auto single = [&](Token::Kind kind, char16_t op = 0) {
            token.kind = kind;
            token.op = op;
            ++mPos;
        };
        if (c >= u'0' && c <= u'9') {
            ScanNumber(token);
        } else if (c == u'.' && mPos + 1 < mText.size() && mText[mPos + 1] >= u'0' && mText[mPos + 1] <= u'9') {
            ScanNumber(token);
        } else if (c == u'"') {
            if (error = ScanText(token); error.IsError()) return error;
        } else if (c == kPilcrow) {
            // Outside quotes the pilcrow is a text by itself, holding one carriage return, so a &
            // ¶ & b needs no quotation marks.
            token.kind = Token::kText;
            token.text = u"\r";
            ++mPos;
        } else if (c == u'$' && mPos + 1 < mText.size() && mText[mPos + 1] == u'{') {
            if (error = ScanQuotedName(token); error.IsError()) return error;
        } else if (c == u'$') {
            // One or two dollar signs followed by at least one name character; a digit may come
            // first, so "$1" is a variable. The signs stay in the text, and a space ends the name,
            // unlike in ScanName: "$first name" gives the variable "$first" and then the name
            // "name".
            size_t end = mPos + 1;
            if (end < mText.size() && mText[end] == u'$') ++end;
            const size_t nameStart = end;
            while (end < mText.size() && IsNameChar(mText[end])) ++end;
            if (end == nameStart)
                return DBScanError::Make(kCalcNameExpected, token.begin, static_cast<int32_t>(end));
            token.kind = Token::kVariable;
            token.text = mText.substr(mPos, end - mPos);
            mPos = end;
        } else if (IsNameStart(c)) {
            ScanName(token);
        } else if (c == u'(') {
            single(Token::kOpen);
        } else if (c == u')') {
            single(Token::kClose);
        } else if (c == u';') {
            single(Token::kSeparator);
        } else if (c == u'[') {
            single(Token::kBracketOpen);
        } else if (c == u']') {
            single(Token::kBracketClose);
        } else if (c == u':' && mPos + 1 < mText.size() && mText[mPos + 1] == u':') {
            token.kind = Token::kQualifier;
            mPos += 2;
        } else if (c == u'<' && mPos + 1 < mText.size() && mText[mPos + 1] == u'>') {
            token.kind = Token::kOperator;
            token.op = u'!';
            mPos += 2;
        } else if ((c == u'<' || c == u'>') && mPos + 1 < mText.size() && mText[mPos + 1] == u'=') {
            token.kind = Token::kOperator;
            token.op = c == u'<' ? u'l' : u'g';
            mPos += 2;
        } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'&' || c == u'=' ||
                   c == u'<' || c == u'>') {
            single(Token::kOperator, c);
        } else if (c == u'\u2260') {
            single(Token::kOperator, u'!');
        } else if (c == u'\u2264') {
            single(Token::kOperator, u'l');
        } else if (c == u'\u2265') {
            single(Token::kOperator, u'g');
        } else {
            // Whatever matched no branch ends here, for example a lone ":" or a "." with no digit
            // after it. The position stays on the character, which is why ContainsVariables steps
            // over it by itself.
            return DBScanError::Make(kCalcOperandExpected, token.begin, token.begin + 1);
        }
        token.end = static_cast<int32_t>(mPos);
        return {};
    }

    size_t GetPos() const { return mPos; }
    void SetPos(size_t pos) { mPos = pos; }

private:
    DBError SkipSpaceAndComments() {
        while (mPos < mText.size()) {
            if (IsSpace(mText[mPos])) {
                ++mPos;
            } else if (mText.compare(mPos, 2, u"//") == 0) {
                while (mPos < mText.size() && mText[mPos] != u'\r' && mText[mPos] != u'\n') ++mPos;
            } else if (mText.compare(mPos, 2, u"/*") == 0) {
                const size_t close = mText.find(u"*/", mPos + 2);
                if (close == unistring::npos)
                    return DBScanError::Make(kCalcCommentNotClosed, static_cast<int32_t>(mPos),
                                             static_cast<int32_t>(mText.size()));
                mPos = close + 2;
            } else {
                break;
            }
        }
        return {};
    }

    // A sign is no part of the number; Unary deals with that. "12." and ".5" are both accepted.
    void ScanNumber(Token& token) {
        const size_t start = mPos;
        while (mPos < mText.size() && mText[mPos] >= u'0' && mText[mPos] <= u'9') ++mPos;
        if (mPos < mText.size() && mText[mPos] == u'.') {
            ++mPos;
            while (mPos < mText.size() && mText[mPos] >= u'0' && mText[mPos] <= u'9') ++mPos;
        }
        if (mPos < mText.size() && (mText[mPos] == u'e' || mText[mPos] == u'E')) {
            // The exponent is looked at ahead and taken only if a digit follows, so "1e+5" is one
            // number, while "1e" gives the number 1 and leaves "e" to be read as a name.
            size_t exponent = mPos + 1;
            if (exponent < mText.size() && (mText[exponent] == u'+' || mText[exponent] == u'-')) ++exponent;
            if (exponent < mText.size() && mText[exponent] >= u'0' && mText[exponent] <= u'9') {
                mPos = exponent;
                while (mPos < mText.size() && mText[mPos] >= u'0' && mText[mPos] <= u'9') ++mPos;
            }
        }
        token.kind = Token::kNumber;
        token.text = mText.substr(start, mPos - start);
        token.number = std::strtod(token.text.ToUTF8().c_str(), nullptr);
    }

    // A backslash takes the next character as it is, so an escaped quotation mark does not close
    // the text and an escaped pilcrow stays a pilcrow; a bare one becomes a carriage return. The
    // length limit applies to the resolved content, not to the source with its escapes.
    DBError ScanText(Token& token) {
        token.kind = Token::kText;
        size_t pos = mPos + 1;
        unistring value;
        while (pos < mText.size()) {
            const char16_t c = mText[pos];
            if (c == u'"') {
                // Moved before the length check so that the error covers the whole literal,
                // closing mark included.
                mPos = pos + 1;
                if (value.size() > DBCalcScan::kMaxFormulaLength)
                    return DBScanError::Make(kCalcTextTooLong, token.begin, static_cast<int32_t>(mPos));
                token.text = std::move(value);
                return {};
            }
            if (c == u'\\' && pos + 1 < mText.size()) {
                value += mText[pos + 1];
                pos += 2;
                continue;
            }
            value += c == kPilcrow ? u'\r' : c;
            ++pos;
        }
        return DBScanError::Make(kCalcTextNotClosed, token.begin, static_cast<int32_t>(mText.size()));
    }

    // Between the braces everything is content, spaces and operator words too, up to the first
    // brace that no backslash precedes. QuoteName writes this form, and the escape rules of the
    // two must match.
    DBError ScanQuotedName(Token& token) {
        token.kind = Token::kQuotedName;
        size_t pos = mPos + 2;
        unistring name;
        while (pos < mText.size()) {
            const char16_t c = mText[pos];
            if (c == u'}') {
                mPos = pos + 1;
                if (name.empty()) return DBScanError::Make(kCalcNameExpected, token.begin, static_cast<int32_t>(mPos));
                token.text = std::move(name);
                return {};
            }
            if (c == u'\\' && pos + 1 < mText.size()) {
                name += mText[pos + 1];
                pos += 2;
                continue;
            }
            name += c;
            ++pos;
        }
        return DBScanError::Make(kCalcNameNotValid, token.begin, static_cast<int32_t>(mText.size()));
    }

    /// A name may hold single spaces between its words, so that "First Name"
    /// is one name; an operator word ends it.
    void ScanName(Token& token) {
        size_t end = mPos;
        while (end < mText.size() && IsNameChar(mText[end])) ++end;
        const std::u16string_view first(mText.data() + mPos, end - mPos);
        // Only a whole word counts: "Notes" is a name, but "not valid" gives the operator and then
        // the name "valid".
        if (const char16_t op = WordOperator(first)) {
            token.kind = Token::kOperator;
            token.op = op;
            mPos = end;
            return;
        }
        // Adds one word per round, and end moves only once the whole next word has been accepted.
        // "First Name and Last" therefore stops after "Name" and leaves the space before "and" for
        // the next token. Two spaces, a tab or a word that starts with a digit also end the name:
        // "Total 2" is a name followed by a number.
        for (;;) {
            size_t next = end;
            if (next < mText.size() && mText[next] == u' ') ++next;
            else break;
            if (next >= mText.size() || !IsNameStart(mText[next])) break;
            size_t wordEnd = next;
            while (wordEnd < mText.size() && IsNameChar(mText[wordEnd])) ++wordEnd;
            if (WordOperator(std::u16string_view(mText.data() + next, wordEnd - next))) break;
            end = wordEnd;
        }
        token.kind = Token::kName;
        token.text = mText.substr(mPos, end - mPos);
        mPos = end;
    }

    const unistring& mText;
    size_t mPos{0};
};

// Recursive descent with one token of lookahead. On success a reading method leaves mToken on the
// first token it did not use; callers rely on that to see what follows.
class Parser {
public:
    Parser(const unistring& text, DBTableAliasCatalog* catalog, const KTAbstractKey& contextKey,
           const std::vector<unistring>* parameters)
        : mText(text), mLexer(text), mCatalog(catalog), mContextKey(contextKey), mParameters(parameters) {}

    DBError Parse(DBCalcNode& tree) {
        // Measured before any token is read, and reported as the part beyond the limit.
        if (mText.size() > DBCalcScan::kMaxFormulaLength)
            return DBScanError::Make(kCalcTooLong, static_cast<int32_t>(DBCalcScan::kMaxFormulaLength),
                                     static_cast<int32_t>(mText.size()));
        DBError error = Advance();
        if (!error.IsError() && mToken.kind == Token::kEnd)
            return DBScanError::Make(kCalcOperandExpected, 0, 0);
        if (!error.IsError()) error = Expression(tree, 0);
        // Expression stops at the first token that cannot continue it, so a token left over here
        // is a fault, such as the second number in "1 2".
        if (!error.IsError() && mToken.kind != Token::kEnd) error = Unexpected();
        return error;
    }

    bool ReadsField() const { return mReadsField; }

private:
    DBError Advance() { return mLexer.Next(mToken); }

    // Picks the error for a token standing where an operand has just ended: a stray ")" is
    // unbalanced, a separator as in "(1; 2)" means too many parameters, and another operand means
    // that an operator is missing.
    DBError Unexpected() {
        switch (mToken.kind) {
        case Token::kClose:
            return DBScanError::Make(kCalcParenthesesUnbalanced, mToken.begin, mToken.end);
        case Token::kSeparator:
            return DBScanError::Make(kCalcTooManyParameters, mToken.begin, mToken.end);
        case Token::kEnd:
            return DBScanError::Make(kCalcOperandExpected, mToken.begin, mToken.end);
        default:
            return DBScanError::Make(kCalcOperatorExpected, mToken.begin, mToken.end);
        }
    }

    // A higher number binds tighter. Level 3 belongs to no operator here: "not" reads its operand
    // from that level, which puts it above "and" and below the comparisons. Zero marks a code that
    // cannot stand between two operands, which is the case for "not".
    static int Precedence(char16_t op) {
        switch (op) {
        case u'o':
        case u'x':
            return 1;
        case u'a':
            return 2;
        case u'=':
        case u'!':
        case u'<':
        case u'l':
        case u'>':
        case u'g':
            return 4;
        case u'&':
            return 5;
        case u'+':
        case u'-':
            return 6;
        case u'*':
        case u'/':
            return 7;
        case u'^':
            return 8;
        default:
            return 0;
        }
    }

    /// Parentheses, calls and signs nest: each reads what it holds one level
    /// deeper, so that reading recurses only as deep as the limit allows
    /// (runs of operators go no deeper than the few levels of precedence).
    DBError Deeper(const Token& at) {
        // The caller lowers mDepth again once the nested part is read. Error paths may leave it
        // raised, since the first error ends the parse.
        if (++mDepth > DBCalcScan::kMaxNesting) return DBScanError::Make(kCalcTooLong, at.begin, at.end);
        return {};
    }

    /// A node of the tree grows to hold a child: too many levels refuse the
    /// formula, at the child's span.
    DBError Adopt(DBCalcNode& node, DBCalcNode&& child) {
        // Height counts levels with a leaf as 1, so a parent is one more than its tallest child.
        // TreeReader applies the same limit to depth when it reads a stored tree; a tree refused
        // here would be refused there too.
        node.height = std::max(node.height, child.height + 1);
        if (node.height > DBCalcScan::kMaxNesting) return DBScanError::Make(kCalcTooLong, child.begin, child.end);
        node.children.push_back(std::move(child));
        return {};
    }

    /// Operators bind by precedence; a run of operators of the one precedence
    /// becomes one node with a child for each operand, read in a loop, so that
    /// neither this reading nor any later walk goes deeper for a longer run.
    DBError Expression(DBCalcNode& node, int minPrecedence) {
        // Example: in "2 * 3 + 4 - 5", 2 and 3 form a run with ops "*". The "+" is looser, so that
        // run becomes the first child of a new one, which ends with ops "+-" and three children.
        // In "2 + 3 * 4" the right operand is read from level 7 and takes "3 * 4" whole before the
        // "+" run is built.
        DBError error = Unary(node);
        // The precedence of the run this loop is building; a parenthesised
        // operand is never extended, so (1 - 2) - 3 stays two runs.
        int runPrecedence = 0;
        while (!error.IsError() && mToken.kind == Token::kOperator) {
            const char16_t op = mToken.op;
            const int precedence = Precedence(op);
            if (precedence == 0) {
                error = DBScanError::Make(kCalcOperatorExpected, mToken.begin, mToken.end);
                break;
            }
            // Left unread for the caller's loop, which is building a looser run.
            if (precedence < minPrecedence) break;
            if (error = Advance(); error.IsError()) break;
            DBCalcNode right;
            // The operand takes only what binds tighter; ^ groups to the right
            // when the run is evaluated.
            if (error = Expression(right, precedence + 1); error.IsError()) break;
            // Since the right operand has already taken everything tighter, precedence can only
            // fall from one round to the next, and a change means that the run so far is complete.
            // Starting from 0 makes the first operator open a run as well.
            if (precedence != runPrecedence) {
                // A looser operator after a run: the run is its first operand.
                DBCalcNode run;
                run.kind = DBCalcNode::kBinary;
                run.begin = node.begin;
                if (error = Adopt(run, std::move(node)); error.IsError()) break;
                node = std::move(run);
                runPrecedence = precedence;
            }
            // One code is added for each operand after the first, so a binary node has one child
            // more than it has ops; whoever evaluates it pairs ops[i] with child i + 1.
            node.ops += op;
            node.end = right.end;
            if (error = Adopt(node, std::move(right)); error.IsError()) break;
        }
        return error;
    }

    DBError Unary(DBCalcNode& node) {
        if (mToken.kind == Token::kOperator && (mToken.op == u'-' || mToken.op == u'+' || mToken.op == u'n')) {
            // A copy, because Advance overwrites mToken and the sign's span and code are still
            // needed below.
            const Token op = mToken;
            DBError error = Advance();
            if (error.IsError()) return error;
            DBCalcNode operand;
            // "not" takes a comparison; a sign takes only what binds tighter than ^.
            if (DBError deeper = Deeper(op); deeper.IsError()) return deeper;
            // "not a = b" negates the comparison, while "not a and b" negates only a. A sign goes
            // back to Unary and stops before any operator between operands, so "-2 ^ 2" is the
            // square of -2.
            error = op.op == u'n' ? Expression(operand, 3) : Unary(operand);
            --mDepth;
            if (error.IsError()) return error;
            // A plus sign leaves no node; the operand stands in its place and keeps its own span,
            // without the sign.
            if (op.op == u'+') {
                node = std::move(operand);
                return {};
            }
            node = DBCalcNode{};
            node.kind = DBCalcNode::kUnary;
            node.op = op.op;
            node.begin = op.begin;
            node.end = operand.end;
            return Adopt(node, std::move(operand));
        }
        return Primary(node);
    }

    // Resets the node and gives it the span of the current token; Name and Call build on that,
    // changing only the end.
    DBError Primary(DBCalcNode& node) {
        node = DBCalcNode{};
        node.begin = mToken.begin;
        node.end = mToken.end;
        switch (mToken.kind) {
        case Token::kNumber:
            node.kind = DBCalcNode::kNumber;
            node.number = mToken.number;
            node.text = mToken.text;
            return Advance();
        case Token::kText:
            node.kind = DBCalcNode::kText;
            node.text = mToken.text;
            return Advance();
        case Token::kVariable:
            node.kind = DBCalcNode::kVariable;
            node.text = mToken.text;
            return Advance();
        case Token::kOpen: {
            const Token open = mToken;
            DBError error = Advance();
            if (error.IsError()) return error;
            // Caught here so that "()" reports a missing operand; Primary would otherwise see the
            // ")" and call it unbalanced.
            if (mToken.kind == Token::kClose)
                return DBScanError::Make(kCalcOperandExpected, mToken.begin, mToken.end);
            if (error = Deeper(open); error.IsError()) return error;
            error = Expression(node, 0);
            --mDepth;
            if (error.IsError()) return error;
            if (mToken.kind == Token::kEnd)
                return DBScanError::Make(kCalcParenthesesUnbalanced, open.begin, open.end);
            if (mToken.kind != Token::kClose) return Unexpected();
            // Parentheses make no node of their own. They only widen the span of what they hold,
            // so a later error about this operand marks them too.
            node.begin = open.begin;
            node.end = mToken.end;
            return Advance();
        }
        case Token::kName:
        case Token::kQuotedName:
            return Name(node);
        case Token::kClose:
            return DBScanError::Make(kCalcParenthesesUnbalanced, mToken.begin, mToken.end);
        default:
            return DBScanError::Make(kCalcOperandExpected, mToken.begin, mToken.end);
        }
    }

    // Returns false without an error when there is no catalog, no context or no such table
    // occurrence, so that Name can go on to its next meaning. Fields belong to the base table,
    // hence the step from the alias to the table's key.
    bool FindField(const KTAbstractKey& aliasKey, const unistring& name, KTSerialKey<9>& fieldKey) const {
        if (!mCatalog || aliasKey == KUnknown || !mCatalog->MemberExists(aliasKey)) return false;
        const KTSerialKey<9> tableKey = mCatalog->GetBaseTableKey(aliasKey);
        if (tableKey == KUnknown) return false;
        DBFieldCatalog fields(mCatalog->GetFile(), tableKey);
        return fields.GetKeyByName(name, fieldKey);
    }

    // A custom function has no range of arguments: the size of its parameter list serves as both
    // minimum and maximum in Call.
    bool FindCustom(const unistring& name, KTSerialKey<9>& key, int32_t& parameterCount) const {
        if (!mCatalog) return false;
        DBFunctionCatalog functions(mCatalog->GetFile());
        if (!functions.GetKeyByName(name, key)) return false;
        parameterCount = static_cast<int32_t>(DBFunction(functions, key).GetParameters().size());
        return true;
    }

    // The order of the tests decides what a name means: a qualified field, a call if "(" follows,
    // a parameter, a field of the context table, and last a built-in or custom function that needs
    // no arguments. A field thus hides a function of the same name written without parentheses. A
    // quoted name can only be a field.
    DBError Name(DBCalcNode& node) {
        const Token name = mToken;
        DBError error = Advance();
        if (error.IsError()) return error;
        if (mToken.kind == Token::kQualifier) {
            if (error = Advance(); error.IsError()) return error;
            if (mToken.kind != Token::kName && mToken.kind != Token::kQuotedName)
                return DBScanError::Make(kCalcNameExpected, mToken.begin, mToken.end);
            const Token field = mToken;
            if (error = Advance(); error.IsError()) return error;
            KTSerialKey<9> aliasKey;
            if (!mCatalog || !mCatalog->GetKeyByName(name.text, aliasKey))
                return DBScanError::Make(kCalcTableMissing, name.begin, name.end);
            KTSerialKey<9> fieldKey;
            if (!FindField(aliasKey, field.text, fieldKey))
                return DBScanError::Make(kCalcFieldMissing, name.begin, field.end);
            // With a context, a field of another table is accepted only if the two occurrences are
            // related. Without one, any known table will do.
            if (mContextKey != KUnknown && !(aliasKey == mContextKey) && !mCatalog->IsRelated(mContextKey, aliasKey))
                return DBScanError::Make(kCalcNotRelated, name.begin, field.end);
            node.kind = DBCalcNode::kField;
            node.tableAliasKey = aliasKey;
            node.fieldKey = fieldKey;
            node.end = field.end;
            mReadsField = true;
            return Repetition(node);
        }
        const bool quoted = name.kind == Token::kQuotedName;
        if (mToken.kind == Token::kOpen && !quoted) return Call(node, name);
        if (!quoted && mParameters) {
            for (const unistring& parameter : *mParameters) {
                if (EqualsNoCase(parameter, name.text)) {
                    node.kind = DBCalcNode::kParameter;
                    // Takes the declared spelling rather than the one typed, so the node's text
                    // matches the parameter list exactly even where the case differs.
                    node.text = parameter;
                    return {};
                }
            }
        }
        KTSerialKey<9> fieldKey;
        if (FindField(mContextKey, name.text, fieldKey)) {
            node.kind = DBCalcNode::kField;
            node.tableAliasKey = mContextKey;
            node.fieldKey = fieldKey;
            mReadsField = true;
            return Repetition(node);
        }
        if (!quoted) {
            // Only a function whose minimum is zero can stand without parentheses; the others fall
            // through to the missing field error.
            if (const DBCalcFunction* function = FindCalcFunction(name.text); function && function->minArgs == 0) {
                node.kind = DBCalcNode::kCall;
                node.function = function;
                return {};
            }
            KTSerialKey<9> customKey;
            int32_t count = 0;
            if (FindCustom(name.text, customKey, count) && count == 0) {
                node.kind = DBCalcNode::kCustom;
                node.customKey = customKey;
                node.text = name.text;
                return {};
            }
        }
        return DBScanError::Make(kCalcFieldMissing, name.begin, name.end);
    }

    // Follows a field only, and without a bracket it leaves the node untouched. The index must be
    // a literal whole number from 1 to 32000, which also keeps the narrowing to 16 bits exact: [3]
    // is taken, while [0], [2.5] and [1 + 1] are refused.
    DBError Repetition(DBCalcNode& node) {
        if (mToken.kind != Token::kBracketOpen) return {};
        const Token open = mToken;
        DBError error = Advance();
        if (error.IsError()) return error;
        if (mToken.kind != Token::kNumber || mToken.number < 1 || mToken.number > 32000 ||
            mToken.number != std::floor(mToken.number))
            return DBScanError::Make(kCalcOperandExpected, mToken.begin, mToken.end);
        node.repetition = static_cast<uint16_t>(mToken.number);
        if (error = Advance(); error.IsError()) return error;
        if (mToken.kind != Token::kBracketClose)
            return DBScanError::Make(kCalcParenthesesUnbalanced, open.begin, open.end);
        node.end = mToken.end;
        return Advance();
    }

    // Entered with mToken on the "(". A built-in function wins over a custom one of the same name,
    // because the custom catalog is asked only when the first search finds nothing.
    DBError Call(DBCalcNode& node, const Token& name) {
        const Token open = mToken;
        const DBCalcFunction* function = FindCalcFunction(name.text);
        KTSerialKey<9> customKey;
        int32_t customCount = 0;
        if (!function && !FindCustom(name.text, customKey, customCount))
            return DBScanError::Make(kCalcUnknownFunction, name.begin, name.end);
        const int32_t minArgs = function ? function->minArgs : customCount;
        const int32_t maxArgs = function ? function->maxArgs : customCount;
        DBError error = Deeper(open);
        if (!error.IsError()) error = Advance();
        if (error.IsError()) return error;
        // The arguments are gathered below the node itself, which counts the
        // levels they add.
        node.children.clear();
        node.height = 1;
        if (mToken.kind != Token::kClose) {
            for (;;) {
                // Tested before an argument is read, so the error points at the first one too
                // many. A negative maximum means no upper limit.
                if (maxArgs >= 0 && static_cast<int32_t>(node.children.size()) == maxArgs)
                    return DBScanError::Make(kCalcTooManyParameters, mToken.begin, mToken.end);
                DBCalcNode argument;
                if (function && function->category == 17) {
                    // The parameter function takes one of its words.
                    if (mToken.kind != Token::kName) return DBScanError::Make(kCalcNameExpected, mToken.begin, mToken.end);
                    // The word is kept as a text node without being looked up as a field or
                    // function, so such an argument does not count as reading a field.
                    bool known = false;
                    for (const DBCalcParameterWord& word : GetCalcParameterWords())
                        known = known || EqualsNoCase(word.name, mToken.text);
                    if (!known) return DBScanError::Make(kCalcNameNotValid, mToken.begin, mToken.end);
                    argument.kind = DBCalcNode::kText;
                    argument.text = mToken.text;
                    argument.begin = mToken.begin;
                    argument.end = mToken.end;
                    if (error = Advance(); error.IsError()) return error;
                } else if (error = Expression(argument, 0); error.IsError()) {
                    return error;
                }
                if (error = Adopt(node, std::move(argument)); error.IsError()) return error;
                if (mToken.kind == Token::kSeparator) {
                    if (error = Advance(); error.IsError()) return error;
                    continue;
                }
                break;
            }
        }
        // When the text runs out, the opening parenthesis is marked, as there is no closing one to
        // point at.
        if (mToken.kind == Token::kEnd) return DBScanError::Make(kCalcParenthesesUnbalanced, open.begin, open.end);
        if (mToken.kind != Token::kClose) return Unexpected();
        if (static_cast<int32_t>(node.children.size()) < minArgs)
            return DBScanError::Make(kCalcTooFewParameters, name.begin, mToken.end);
        // Lowered only now, so that every argument was read one level deeper.
        --mDepth;
        node.kind = function ? DBCalcNode::kCall : DBCalcNode::kCustom;
        node.function = function;
        node.customKey = customKey;
        node.text = name.text;
        node.end = mToken.end;
        return Advance();
    }

    const unistring& mText;
    Lexer mLexer;
    DBTableAliasCatalog* mCatalog;
    // Unknown when the formula has no context table; unqualified field names then find nothing.
    KTSerialKey<9> mContextKey;
    // Null for an ordinary formula and set for the body of a custom function. Not owned.
    const std::vector<unistring>* mParameters;
    Token mToken;
    int32_t mDepth{0};
    // Set as soon as a field is resolved and never cleared, so it answers for the whole formula
    // after Parse.
    bool mReadsField{false};
};

} // namespace

// A name passes if a formula could use it unquoted: the lexer must read all of it as one name
// token, and no built-in function may have it. "First Name" passes; "Rock and Roll" fails because
// the token ends at "and", and so does a name with two spaces in a row.
bool DBCalcScan::ValidFieldName(const unistring& name) {
    if (name.empty() || !IsNameStart(name[0]) || name.back() == u' ') return false;
    Lexer lexer(name);
    Token token;
    if (lexer.Next(token).IsError() || token.kind != Token::kName || token.end != static_cast<int32_t>(name.size()))
        return false;
    return !FindCalcFunction(name);
}

// Escapes just the two characters that ScanQuotedName treats specially: a}b becomes ${a\}b}.
unistring DBCalcScan::QuoteName(const unistring& name) {
    unistring quoted = u"${";
    for (const char16_t c : name) {
        if (c == u'}' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'}';
    return quoted;
}

// Works on tokens, so a dollar sign inside a closed text or a comment does not count. It also
// serves text that does not compile: in "abc $x with an unclosed quotation mark, the step past the
// mark still finds $x.
bool DBCalcScan::ContainsVariables(const unistring& text) {
    Lexer lexer(text);
    Token token;
    for (;;) {
        if (lexer.Next(token).IsError()) {
            // Past a fault, the rest is looked at character by character.
            lexer.SetPos(lexer.GetPos() + 1);
            if (lexer.GetPos() >= text.size()) return false;
            continue;
        }
        if (token.kind == Token::kEnd) return false;
        if (token.kind == Token::kVariable) return true;
    }
}

std::vector<unistring> DBCalcScan::GetAllExternalPrototypes(const unistring&, uint32_t) {
    return {};
}

DBError DBCalcScan::Compile(const unistring& text, const KTAbstractKey& contextKey, uint32_t options,
                            DBCalcNode& tree) const {
    Parser parser(text, mCatalog, contextKey, nullptr);
    // Built aside, so the caller's tree changes only when the formula is accepted.
    DBCalcNode parsed;
    DBError error = parser.Parse(parsed);
    if (error.IsError()) return error;
    // With warnings asked for, "1 + 2" is refused even though it parses, because neither a field
    // nor a variable can change its result. A call alone does not count as a change.
    if ((options & kCheckWarnings) && !parser.ReadsField() && !ContainsVariables(text))
        return DBScanError::Make(kCalcAlwaysSame, 0, static_cast<int32_t>(text.size()));
    tree = std::move(parsed);
    return {};
}

DBError DBCalcScan::CompileFunction(const unistring& text, const std::vector<unistring>& parameters,
                                    const KTAbstractKey& contextKey, DBCalcNode& tree) const {
    // The parameters are matched before fields of the context, and the check for a constant result
    // is left out, since a body may well depend on its parameters alone.
    Parser parser(text, mCatalog, contextKey, &parameters);
    return parser.Parse(tree);
}

} // namespace Quarn
