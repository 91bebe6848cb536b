#include "platform/desktop/dbus/AccessibleCalls.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QHash>
#include <QMap>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// One range of a text as AT-SPI lists them: start, end, the text, its value.
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant value;
};

QDBusArgument& operator<<(QDBusArgument& argument, const TextRange& range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TextRange& range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.value;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace platform

Q_DECLARE_METATYPE(platform::TextRange)

namespace platform {

namespace {

// AT-SPI's text boundaries, its last coordinate kind (relative to the
// parent) and its last clipping (at both edges).
enum Boundary : uint { Character, WordStart, WordEnd, SentenceStart, SentenceEnd, LineStart, LineEnd };
constexpr uint kLastBoundary = LineEnd;
constexpr uint kLastCoordinates = 2;
constexpr uint kLastClip = 3;

std::optional<QDBusMessage> outOfRange(const QDBusMessage& call, const QString& what)
{
    return call.createErrorReply(
        QDBusError::InvalidArgs, QStringLiteral("%1: %2 out of range").arg(call.member(), what));
}

bool within(qint64 value, qint64 first, qint64 last)
{
    return value >= first && value <= last;
}

// WORKAROUND(Qt 6.4.2, unreported): the bridge takes every cell it is asked
// for as there, and a table index or a text offset outside the object ends
// the program. Can go: once the bridge checks them itself.
// The table's counts that each method's indices run below, in the order of
// its arguments.
enum class Count { Rows, Columns, Cells, Children };

std::optional<QDBusMessage> answerTable(
    const QDBusMessage& call, QAccessibleInterface* object, QAccessibleTableInterface* table)
{
    using enum Count;
    static const QHash<QString, QList<Count>> indices{
        {QStringLiteral("GetAccessibleAt"), {Rows, Columns}},
        {QStringLiteral("GetIndexAt"), {Rows, Columns}},
        {QStringLiteral("GetRowExtentAt"), {Rows, Columns}},
        {QStringLiteral("GetColumnExtentAt"), {Rows, Columns}},
        {QStringLiteral("IsSelected"), {Rows, Columns}},
        {QStringLiteral("GetRowDescription"), {Rows}},
        {QStringLiteral("GetRowHeader"), {Rows}},
        {QStringLiteral("IsRowSelected"), {Rows}},
        {QStringLiteral("GetColumnDescription"), {Columns}},
        {QStringLiteral("GetColumnHeader"), {Columns}},
        {QStringLiteral("IsColumnSelected"), {Columns}},
        {QStringLiteral("GetRowColumnExtentsAtIndex"), {Cells}},
        {QStringLiteral("GetRowAtIndex"), {Children}},
        {QStringLiteral("GetColumnAtIndex"), {Children}},
    };
    const auto counts = indices.constFind(call.member());
    if (counts == indices.constEnd())
        return std::nullopt;
    const qint64 rows = table->rowCount();
    const qint64 columns = table->columnCount();
    const qint64 limits[] = {rows, columns, rows * columns, object->childCount()};
    const QList<QVariant> arguments = call.arguments();
    for (qsizetype i = 0; i < counts->size(); ++i) {
        const int index = arguments.at(i).toInt();
        if (!within(index, 0, limits[static_cast<int>(counts->at(i))] - 1))
            return outOfRange(call, QStringLiteral("index %1").arg(index));
    }
    return std::nullopt;
}

// The call answered as the bridge answered it with other arguments.
QDBusMessage answerWithBridge(const QDBusMessage& call, const QList<QVariant>& arguments)
{
    const QDBusMessage answer = askBridge(call.path(), call.interface(), call.member(), arguments);
    return answer.type() == QDBusMessage::ReplyMessage
        ? call.createReply(answer.arguments())
        : call.createErrorReply(answer.errorName(), answer.errorMessage());
}

// WORKAROUND(Qt 6.4.2, unreported): the bridge walks every character of a
// range, also those beyond the text, costing time as large as the range.
// Can go: once it stops at the text's end.
// A range runs from a start to an end, -1 for the end of the text; one
// beyond the text is read as the part of it that is there.
std::optional<QDBusMessage> clampRange(const QDBusMessage& call, int length)
{
    QList<QVariant> arguments = call.arguments();
    const int start = arguments.at(0).toInt();
    const int end = arguments.at(1).toInt();
    const int clampedStart = std::clamp(start, 0, length);
    const int clampedEnd = end == -1 ? length : std::clamp(end, clampedStart, length);
    if (start == clampedStart && (end == -1 || end == clampedEnd))
        return std::nullopt;
    arguments[0] = clampedStart;
    arguments[1] = clampedEnd;
    return answerWithBridge(call, arguments);
}

// The places where a boundary of the kind cuts a text, in order, each
// once: 0, where the text starts, and those after it. They are GTK 3's
// (Pango 1.50's), which Orca is written for: the start of each character;
// the first letter of each word or the place past its last, a word being a
// run of letters and digits with the marks and format characters among
// them; the first character of each sentence that is no space or the place
// past its last, a sentence of a single character (a lone digit) having
// neither; the start of each line or its line break.
QList<int> cuts(const QString& text, uint boundary)
{
    QList<int> found{0};
    const auto add = [&found](int cut) {
        if (cut > found.last())
            found.append(cut);
    };
    const int length = text.size();
    switch (boundary) {
    case Character: {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        for (int at = characters.toNextBoundary(); at != -1; at = characters.toNextBoundary())
            add(at);
        break;
    }
    case WordStart:
    case WordEnd: {
        const auto carriesWord = [](QChar c) {
            return c.isLetterOrNumber() || c.isMark() || c.category() == QChar::Other_Format;
        };
        for (int i = 0, word = -1; i <= length; ++i) {
            if (word == -1 && i < length && text.at(i).isLetterOrNumber()) {
                word = i;
            } else if (word != -1 && (i == length || !carriesWord(text.at(i)))) {
                add(boundary == WordStart ? word : i);
                word = -1;
            }
        }
        break;
    }
    case SentenceStart:
    case SentenceEnd: {
        QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, text);
        for (int from = 0, to = sentences.toNextBoundary(); to != -1;
             from = to, to = sentences.toNextBoundary()) {
            int first = from;
            int last = to - 1;
            while (first <= last && text.at(first).isSpace())
                ++first;
            while (last >= first && text.at(last).isSpace())
                --last;
            if (to - from > 1 && first <= last)
                add(boundary == SentenceStart ? first : last + 1);
        }
        break;
    }
    default:
        for (int i = 0; i < length; ++i) {
            if (text.at(i) == QLatin1Char('\n'))
                add(boundary == LineStart ? i + 1 : i);
        }
    }
    return found;
}

// At the end of a text (the offset its length, or -1), the piece at it is
// the one that ends there, the piece before it the one before that, and
// none follows: the caret stands there after a click or typing, and a
// screen reader reads the line at the caret.
//
// WORKAROUND(Qt 6.4.2, unreported): QAccessibleTextInterface::textAtOffset
// looks for the end of a word or a sentence at the text's end forever
// (QTextBoundaryFinder::toNextBoundary gives -1 there, which the loop takes
// for a place short of the end). What it answers there without hanging is
// not GTK's either: a range of -1 for the character there, the line before
// it, anything after it and anything in an empty text, and for the word or
// sentence before the end the one that ends there, as it tells no start of
// a word from its end. Can go: once Qt answers at the end of a text as GTK
// does.
std::optional<QDBusMessage> answerAtEnd(const QDBusMessage& call, const QString& text)
{
    const int offset = call.arguments().at(0).toInt();
    const int length = text.size();
    if (offset != -1 && offset != length)
        return std::nullopt;
    const QList<int> found = cuts(text, call.arguments().at(1).toUInt());
    const int start = found.last();
    const int before = found.size() > 1 ? found.at(found.size() - 2) : 0;
    const auto piece = [&](int from, int to) {
        return call.createReply(QVariantList{text.mid(from, to - from), from, to});
    };
    if (call.member() == QLatin1String("GetTextAtOffset"))
        return piece(start, length);
    if (call.member() == QLatin1String("GetTextBeforeOffset"))
        return piece(before, start);
    return piece(length, length);
}

// Whether a character from..from+size lies within the bounds on one axis:
// whole at a clipped edge (1 the lower, 2 the upper), in part at another.
bool inBounds(qint64 from, qint64 size, qint64 boundsFrom, qint64 boundsSize, uint clip)
{
    const qint64 to = from + size;
    const qint64 boundsTo = boundsFrom + boundsSize;
    return ((clip & 1) ? from >= boundsFrom : to > boundsFrom)
        && ((clip & 2) ? to <= boundsTo : from < boundsTo);
}

// WORKAROUND(Qt 6.4.2, unreported): the bridge finds no characters within a
// rectangle and cannot send the list, so GetBoundedRanges is never answered.
// Can go: once it answers it.
// The runs of characters within a rectangle, each character where the
// bridge places it.
QList<TextRange> boundedRanges(const QDBusMessage& call, QAccessibleTextInterface* text)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<TextRange>();
        qDBusRegisterMetaType<QList<TextRange>>();
        return true;
    }();
    Q_UNUSED(registered);
    const QList<QVariant> arguments = call.arguments();
    QList<TextRange> ranges;
    for (int i = 0; i < text->characterCount(); ++i) {
        const QList<QVariant> extents = askBridge(
            call.path(), call.interface(), QStringLiteral("GetCharacterExtents"), {i, arguments.at(4)})
                                            .arguments();
        if (extents.size() != 4)
            continue;
        if (!inBounds(extents.at(0).toInt(), extents.at(2).toInt(), arguments.at(0).toInt(),
                arguments.at(2).toInt(), arguments.at(5).toUInt())
            || !inBounds(extents.at(1).toInt(), extents.at(3).toInt(), arguments.at(1).toInt(),
                arguments.at(3).toInt(), arguments.at(6).toUInt()))
            continue;
        if (ranges.isEmpty() || ranges.last().end != i)
            ranges.append({i, i, QString(), QDBusVariant(QString())});
        ranges.last().end = i + 1;
        ranges.last().text += text->text(i, i + 1);
    }
    return ranges;
}

// A set of attributes as AT-SPI sends them, name to value.
QVariant attributeSet(const QMap<QString, QString>& attributes)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    Q_UNUSED(registered);
    return QVariant::fromValue(attributes);
}

// WORKAROUND(Qt 6.4.2, unreported): QAccessibleLineEdit::attributes gives a
// field's text, which has no attributes, a run from the offset asked about to
// itself, and Orca, which speaks a line run by run, says nothing of it: not
// the "0" of a time field clicked into. Such a text is one run from its start
// to its end, as GTK's entries answer. Can go: once Qt gives a text without
// attributes a run of its whole length.
std::optional<QDBusMessage> answerPlainRun(const QDBusMessage& call, QAccessibleTextInterface* text)
{
    int start = 0;
    int end = 0;
    if (!text->attributes(call.arguments().at(0).toInt(), &start, &end).isEmpty() || start != end)
        return std::nullopt;
    return call.createReply(QVariantList{attributeSet({}), 0, text->characterCount()});
}

std::optional<QDBusMessage> answerText(const QDBusMessage& call, QAccessibleTextInterface* text)
{
    const QString method = call.member();
    const QList<QVariant> arguments = call.arguments();
    const int length = text->characterCount();
    const auto checkOffset = [&](int first, int last) -> std::optional<QDBusMessage> {
        const int offset = arguments.at(0).toInt();
        if (!within(offset, first, last))
            return outOfRange(call, QStringLiteral("offset %1").arg(offset));
        return std::nullopt;
    };
    const auto checkKind = [&](int at, uint last) -> std::optional<QDBusMessage> {
        const uint kind = arguments.at(at).toUInt();
        if (kind > last)
            return outOfRange(call, QStringLiteral("kind %1").arg(kind));
        return std::nullopt;
    };

    if (method == QLatin1String("GetTextAtOffset")) {
        if (auto refused = checkKind(1, kLastBoundary))
            return refused;
        if (auto refused = checkOffset(-1, std::numeric_limits<int>::max()))
            return refused;
        // Beyond the end, nothing, found at the end.
        if (arguments.at(0).toInt() > length)
            return call.createReply(QVariantList{QString(), length, length});
        return answerAtEnd(call, text->text(0, length));
    }
    if (method == QLatin1String("GetTextBeforeOffset") || method == QLatin1String("GetTextAfterOffset")) {
        if (auto refused = checkKind(1, kLastBoundary))
            return refused;
        if (auto refused = checkOffset(-1, length))
            return refused;
        return answerAtEnd(call, text->text(0, length));
    }
    if (method == QLatin1String("GetAttributes") || method == QLatin1String("GetAttributeRun")) {
        if (auto refused = checkOffset(0, length))
            return refused;
        return answerPlainRun(call, text);
    }
    if (method == QLatin1String("GetCharacterAtOffset") || method == QLatin1String("GetAttributeValue"))
        return checkOffset(0, length);
    if (method == QLatin1String("GetCharacterExtents")) {
        if (auto refused = checkKind(1, kLastCoordinates))
            return refused;
        return checkOffset(0, length);
    }
    if (method == QLatin1String("GetSelection")) {
        const int selection = arguments.at(0).toInt();
        if (!within(selection, 0, text->selectionCount() - 1))
            return outOfRange(call, QStringLiteral("selection %1").arg(selection));
        return std::nullopt;
    }
    if (method == QLatin1String("GetText"))
        return clampRange(call, length);
    if (method == QLatin1String("GetRangeExtents")) {
        if (auto refused = checkKind(2, kLastCoordinates))
            return refused;
        return clampRange(call, length);
    }
    if (method == QLatin1String("GetBoundedRanges")) {
        if (auto refused = checkKind(4, kLastCoordinates))
            return refused;
        if (auto refused = checkKind(5, kLastClip))
            return refused;
        if (auto refused = checkKind(6, kLastClip))
            return refused;
        return call.createReply(QVariant::fromValue(boundedRanges(call, text)));
    }
    return std::nullopt;
}

// WORKAROUND(Qt 6.4.2, unreported): the bridge answers every object's
// GetAttributes with none, so a value that a control words ("Задержка 3
// сек.") reaches screen readers as a bare number or percentage. They read the
// words from the "valuetext" attribute. Can go: once Qt's bridge passes a
// value's text on.
std::optional<QDBusMessage> answerAttributes(const QDBusMessage& call, QAccessibleInterface* object)
{
    QAccessibleValueInterface* value = object->valueInterface();
    if (!value || call.member() != QLatin1String("GetAttributes"))
        return std::nullopt;
    const QString words = object->text(QAccessible::Value);
    if (words.isEmpty() || words == value->currentValue().toString())
        return std::nullopt;
    return call.createReply(attributeSet({{QStringLiteral("valuetext"), words}}));
}

} // namespace

std::optional<QDBusMessage> answerReading(const QDBusMessage& call, QAccessibleInterface* object)
{
    const QString interface = call.interface();
    if (interface == QLatin1String("org.a11y.atspi.Accessible"))
        return answerAttributes(call, object);
    if (interface == QLatin1String("org.a11y.atspi.Table")) {
        if (QAccessibleTableInterface* table = object->tableInterface())
            return answerTable(call, object, table);
    } else if (interface == QLatin1String("org.a11y.atspi.Text")) {
        if (QAccessibleTextInterface* text = object->textInterface())
            return answerText(call, text);
    }
    return std::nullopt;
}

} // namespace platform
