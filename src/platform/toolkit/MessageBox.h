#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <functional>

namespace platform {

// Flags and answers of the modal message box, as the desktop's API names them.
enum MessageBoxFlags : int {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
};

enum MessageBoxAnswer : int {
    IDOK = 1,
    IDYES = 6,
    IDNO = 7,
};

// Shows an application-modal box and returns the pressed button. Events keep
// being dispatched while it is open. A Yes/No box has no escape: Escape and
// the box's close button do nothing. A box the same as one still open is not
// shown again: it answers as closed without a choice, IDOK or IDNO.
int messageBox(const QString& text, const QString& caption, int flags);

// The "Ошибка" box for the program's own errors.
void errorBox(const QString& text);

// A text laid out in lines within bounds: wrapped at word boundaries, or
// anywhere inside a word wider than the bounds, and cut with "…" at the last
// line that fits. Boxes show their texts so, as plain text, whatever a typed
// name within them holds.
QString fitText(const QString& text, const QFont& font, QSize bounds);

// Seam for tests: while set, boxes are not shown; the answerer sees each
// request and gives the answer.
struct BoxRequest {
    QString text;
    QString caption;
    int flags;

    bool operator==(const BoxRequest&) const = default;
};
using BoxAnswerer = std::function<int(const BoxRequest&)>;
void setBoxAnswerer(BoxAnswerer answerer);

} // namespace platform
