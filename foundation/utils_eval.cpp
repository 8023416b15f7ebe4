/*
 * Evaluates arithmetic by recursive descent. expression() handles sums and calls term() for
 * products, which calls factor() for signs, numbers and parentheses; factor() goes back to
 * expression() for what a parenthesis holds. They share one read position, and each method that
 * succeeds leaves it on the first character it did not use. A false result passes straight up to
 * evalStr(), so position and depth are not restored on failure.
 */
#include "foundation/utils.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

constexpr int maxLength = 256;
constexpr int maxDepth = 64;

// Standard arithmetic over a price field: + and - below *, x and /, each level left to right,
// one sign allowed before a number or "(". Any failure leaves ok false; nothing throws.
class Evaluator
{
public:
    explicit Evaluator(const QString& text) : m_text(text) {}

    bool run(double& value)
    {
        // Text after the last complete number is ignored, as the field always allowed.
        return expression(value);
    }

private:
    // Past the end this gives a null QChar, which equals no operator, digit or parenthesis, so the
    // callers need no bounds check of their own.
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    static bool finite(double v) { return std::isfinite(v); }

    bool expression(double& value)
    {
        if (!term(value))
            return false;
        for (;;) {
            const QChar op = peek();
            if (op != QLatin1Char('+') && op != QLatin1Char('-'))
                return true;
            ++m_pos;
            double rhs = 0;
            if (!term(rhs))
                return false;
            // Folding into value at once gives the left-to-right order: "10-4-3" becomes 6, then
            // 3.
            value = op == QLatin1Char('+') ? value + rhs : value - rhs;
            if (!finite(value))
                return false;
        }
    }

    bool term(double& value)
    {
        if (!factor(value))
            return false;
        for (;;) {
            const QChar op = peek();
            if (op != QLatin1Char('*') && op != QLatin1Char('x') && op != QLatin1Char('/'))
                return true;
            ++m_pos;
            double rhs = 0;
            if (!factor(rhs))
                return false;
            // A division by zero gives infinity or NaN, which the next test turns into a failure.
            value = op == QLatin1Char('/') ? value / rhs : value * rhs;
            if (!finite(value))
                return false;
        }
    }

    bool factor(double& value)
    {
        bool negative = false;
        const QChar sign = peek();
        if (sign == QLatin1Char('+') || sign == QLatin1Char('-')) {
            negative = sign == QLatin1Char('-');
            ++m_pos;
        }
        if (peek() == QLatin1Char('(')) {
            // Counts the parentheses open at this moment, which bounds the recursion. The count is
            // given back after ")", so "(1)+(2)" reaches depth 1, not 2.
            if (++m_depth > maxDepth)
                return false;
            ++m_pos;
            if (!expression(value) || peek() != QLatin1Char(')'))
                return false;
            ++m_pos;
            --m_depth;
            // "(2)3" and "(2)(3)" are no products.
            if (isDigit(peek()) || peek() == QLatin1Char('('))
                return false;
        } else {
            if (!number(value))
                return false;
            // "2(3)" is no product either.
            if (peek() == QLatin1Char('('))
                return false;
        }
        // The sign covers this factor alone, so "3*-2" gives -6. A second sign as in "--2" fails,
        // because number() finds no digit there.
        if (negative)
            value = -value;
        return true;
    }

    // Decimal only, read in the C locale whatever the process locale: digits with an optional
    // point (a digit on at least one side) and an optional exponent.
    bool number(double& value)
    {
        const int start = m_pos;
        int i = m_pos;
        const int n = m_text.size();
        int digits = 0;
        while (i < n && isDigit(m_text.at(i))) {
            ++i;
            ++digits;
        }
        if (i < n && m_text.at(i) == QLatin1Char('.')) {
            int j = i + 1;
            int decimals = 0;
            while (j < n && isDigit(m_text.at(j))) {
                ++j;
                ++decimals;
            }
            // "5." and ".5" both pass, while a lone "." leaves i in place and fails the digit test
            // below.
            if (digits + decimals > 0) {
                i = j;
                digits += decimals;
            }
        }
        if (digits == 0)
            return false;
        if (i < n && (m_text.at(i) == QLatin1Char('e') || m_text.at(i) == QLatin1Char('E'))) {
            int j = i + 1;
            if (j < n && (m_text.at(j) == QLatin1Char('+') || m_text.at(j) == QLatin1Char('-')))
                ++j;
            // The exponent is taken only when a digit follows. "2e" therefore reads as 2, and the
            // "e" is left as trailing text.
            if (j < n && isDigit(m_text.at(j))) {
                while (j < n && isDigit(m_text.at(j)))
                    ++j;
                i = j;
            }
        }
        const std::string ascii = m_text.mid(start, i - start).toStdString();
        const char* first = ascii.data();
        const char* last = first + ascii.size();
        double v = 0;
        const auto result = std::from_chars(first, last, v, std::chars_format::general);
        // Refuses a value out of range, such as "1e999", and a conversion that stopped before the
        // end of the scanned text.
        if (result.ec != std::errc() || result.ptr != last || !finite(v))
            return false;
        value = v;
        // The position moves only once the number is accepted.
        m_pos = i;
        return true;
    }

    const QString m_text;
    int m_pos = 0;
    int m_depth = 0;
};

}

double Utils::evalStr(const QString& expr, bool& ok)
{
    ok = false;
    // The length is tested before blanks are dropped, so they count towards the limit.
    if (expr.isEmpty() || expr.size() > maxLength)
        return 0;
    QString text = expr;
    text.remove(QLatin1Char(' '));
    double value = 0;
    if (!Evaluator(text).run(value) || !std::isfinite(value))
        return 0;
    ok = true;
    return value;
}
