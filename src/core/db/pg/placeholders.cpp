/*
 * Scans statement text byte by byte. skipLength passes over quoted strings, quoted identifiers,
 * comments and dollar-quoted bodies whole, so a `?`, `:` or word inside them is left alone.
 * numberPlaceholders rewrites `?`, `?N` and `:name` parameters into the server's `$N` form and
 * records their names by number. mentionsInSelectList counts whole-word uses of a word between the
 * outermost SELECT and its FROM. Bytes of 0x80 and above count as name characters, so UTF-8 names
 * stay whole words.
 */
#include "core/db/pg/placeholders.h"

namespace hemu::pg {

namespace {

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (static_cast<unsigned char>(c) >= 0x80);
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// The length of the quoted text, comment or dollar quote that starts at `i`, 0 when none does.
qsizetype skipLength(const QByteArray &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const char c = sql[i];
    // Inside quotes a doubled quote character stays part of the text, so 'it''s' is 7 bytes long.
    // An unclosed quote runs to the end of the text.
    if (c == '\'' || c == '"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                if (j + 1 < n && sql[j + 1] == c) { // a doubled quote is one quote character
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    // A line comment runs up to the newline but not past it.
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        const qsizetype end = sql.indexOf('\n', i);
        return (end < 0 ? n : end) - i;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        int depth = 0;
        qsizetype j = i;
        while (j < n) {
            if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') {
                ++depth;
                j += 2;
            } else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') {
                j += 2;
                if (--depth == 0)
                    return j - i;
            } else {
                ++j;
            }
        }
        return n - i;
    }
    // A `$` right after a name character is not a quote opener, and a tag may not start with a
    // digit, so `$1` is not read as a quote. "$$" is the empty tag. An unclosed dollar quote runs
    // to the end of the text.
    if (c == '$' && (i == 0 || !isNameChar(sql[i - 1]))) {
        qsizetype j = i + 1;
        while (j < n && isNameChar(sql[j]) && !(sql[j] >= '0' && sql[j] <= '9' && j == i + 1))
            ++j;
        if (j < n && sql[j] == '$') {
            const QByteArray tag = sql.mid(i, j + 1 - i);
            const qsizetype end = sql.indexOf(tag, j + 1);
            return (end < 0 ? n : end + tag.size()) - i;
        }
    }
    return 0;
}

} // namespace

// A bare `?` takes the number after the highest seen so far, `?N` keeps N, and a `:name` takes a
// number on its first use and reuses it after that. For example, "a = ? AND b = :x AND c = ?3 AND
// d = :x" becomes $1, $2, $3, $2, with names "", ":x", "". A name is stored with its colon.
ServerStatementText numberPlaceholders(const QByteArray &sql)
{
    ServerStatementText out;
    out.sql.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    int nextNumber = 0;
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype skip = skipLength(sql, i)) {
            out.sql.append(sql.constData() + i, skip);
            i += skip;
            continue;
        }
        const char c = sql[i];
        if (c == '?') {
            qsizetype j = i + 1;
            while (j < n && sql[j] >= '0' && sql[j] <= '9')
                ++j;
            const int number = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : nextNumber + 1;
            nextNumber = qMax(nextNumber, number);
            // Numbers skipped over, or given as `?N`, get empty names, so the name at position N -
            // 1 belongs to $N.
            while (out.parameterNames.size() < number)
                out.parameterNames.append(QString());
            out.sql.append('$').append(QByteArray::number(number));
            i = j;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            out.sql.append("::"); // a cast, not a parameter
            i += 2;
        } else if (c == ':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = QString::fromUtf8(sql.mid(i, j - i));
            qsizetype number = out.parameterNames.indexOf(name) + 1;
            if (number == 0) {
                out.parameterNames.append(name);
                number = out.parameterNames.size();
                // A bare `?` after a new name then takes the number after the name's.
                nextNumber = int(number);
            }
            out.sql.append('$').append(QByteArray::number(number));
            i = j;
        } else {
            out.sql.append(c);
            ++i;
        }
    }
    return out;
}

int mentionsInSelectList(const QByteArray &sql, QByteArrayView word)
{
    const qsizetype n = sql.size();
    // Depth tracks parentheses, so SELECT or FROM inside a subquery or function call neither opens
    // nor closes the list. Words inside the list are counted at any depth.
    int depth = 0;
    bool inList = false;
    int mentions = 0;
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype skip = skipLength(sql, i)) {
            i += skip;
            continue;
        }
        const char c = sql[i];
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++i;
            continue;
        }
        if (!isNameStart(c)) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNameChar(sql[j]))
            ++j;
        // Tokens break at any non-name byte, so in "SELECT t.rowid, * FROM t" the word "rowid"
        // counts once.
        const QByteArrayView token(sql.constData() + i, j - i);
        if (depth == 0 && !inList && token.compare("select", Qt::CaseInsensitive) == 0)
            inList = true;
        else if (depth == 0 && inList && token.compare("from", Qt::CaseInsensitive) == 0)
            return mentions;
        else if (inList && token.compare(word, Qt::CaseInsensitive) == 0)
            ++mentions;
        i = j;
    }
    // When no FROM follows, the count so far is returned.
    return mentions;
}

} // namespace hemu::pg
