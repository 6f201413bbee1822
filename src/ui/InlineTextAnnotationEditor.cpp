/*
 * Builds a text box that edits an annotation in place and passes typing, submission and focus loss
 * out through callbacks. A key goes to the submit policy first, and the field turns it into text
 * only if the policy leaves it. A change of text refits the box's height before the new text is
 * reported, so a listener finds the box at its new size. acceptFocus has to follow construction
 * before the field takes keyboard focus.
 */
#include "ui/InlineTextAnnotationEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The layout's margins and the arithmetic in heightForWidth both use this, so they have to change
// together.
constexpr int kPadding = 6;
constexpr double kLineHeight = 1.1;

TextInputKeyEvent::Key submitKeyOf(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) {
        return TextInputKeyEvent::Key::escape;
    }
    // Qt reports the keypad's key as Key_Enter and the main one as Key_Return; a Return that
    // carries the keypad modifier is counted as the keypad's too.
    if (event.key() == Qt::Key_Enter) {
        return TextInputKeyEvent::Key::numpadEnter;
    }
    if (event.key() == Qt::Key_Return) {
        return (event.modifiers() & Qt::KeypadModifier) ? TextInputKeyEvent::Key::numpadEnter
                                                        : TextInputKeyEvent::Key::enter;
    }
    return TextInputKeyEvent::Key::other;
}

// Rounds to a whole pixel size within 1 to 512: 18.5 gives 19 and 900 gives 512, while 0.5 and
// infinity both give 24.
int pixelSizeOf(double fontSize) {
    // Font sizes come from files; anything odd gets the board's default text size.
    if (!std::isfinite(fontSize) || fontSize < 1.0) {
        return 24;
    }
    return static_cast<int>(std::lround(std::min(fontSize, 512.0)));
}

}  // namespace

InlineTextField::InlineTextField(TextInputSubmitPolicy::KeyHandler keys,
                                 std::function<void()> focusLost, QWidget* parent)
    : QTextEdit(parent), keys_(std::move(keys)), focusLost_(std::move(focusLost)) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The box grows with its text instead of scrolling, and a scroll bar would narrow the width
    // that heightForWidth measures with.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Tab moves focus onward instead of typing a tab character.
    setTabChangesFocus(true);
}

std::string InlineTextField::plainText() const {
    // Line separators become '\n' here; the board's painter breaks lines itself.
    return toPlainText().toStdString();
}

void InlineTextField::keyPressEvent(QKeyEvent* event) {
    const TextInputKeyEvent key{
        .phase = event->isAutoRepeat() ? TextInputKeyEvent::Phase::repeat
                                       : TextInputKeyEvent::Phase::down,
        .key = submitKeyOf(*event),
        .shiftHeld = (event->modifiers() & Qt::ShiftModifier) != 0,
    };
    if (keys_ && keys_(key) == KeyEventResult::handled) {
        event->accept();
        return;
    }
    // Enter gets this far only when the policy declined it or there is no policy.
    if (key.key == TextInputKeyEvent::Key::enter ||
        key.key == TextInputKeyEvent::Key::numpadEnter) {
        // A plain line feed rather than the field's own line separator.
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void InlineTextField::setCaretColor(const QColor& color) {
    caretColor_ = color;
    // The text and the caret are painted on the viewport, so that is the widget to repaint.
    viewport()->update();
}

void InlineTextField::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // The field's own caret inverts what is under it, which on the editor's dark box comes out
    // close to white; the caret is drawn here instead, in the annotation's colour.
    if (!hasFocus() || isReadOnly()) {
        return;
    }
    // cursorRect answers in viewport coordinates, which is why the painter is opened on the
    // viewport. Only its position and height are used, as the editor sets the field's own cursor
    // width to zero.
    const QRect caret = cursorRect();
    QPainter painter(viewport());
    painter.fillRect(QRect(caret.left(), caret.top(), kCaretWidth, caret.height()), caretColor_);
}

void InlineTextField::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // A popup opened from the field (its context menu) takes focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason && focusLost_) {
        focusLost_();
    }
}

InlineTextAnnotationEditor::InlineTextAnnotationEditor(const TextAnnotationItem& annotation,
                                                       Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("inline-text-annotation-editor-box"));
    field_ = new InlineTextField(
        TextInputSubmitPolicy::submitOnEnter([this] {
            if (callbacks_.done) {
                callbacks_.done();
            }
        }),
        [this] {
            if (callbacks_.focusLost) {
                callbacks_.focusLost();
            }
        },
        this);
    field_->setObjectName(QString::fromLatin1(kFieldName));
    field_->setPlaceholderText(QStringLiteral("Text"));
    // The field's own caret is not drawn (see InlineTextField::paintEvent).
    field_->setCursorWidth(0);
    // Focus waits for the host's answer.
    field_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(field_);

    setAnnotationStyle(annotation);
    field_->setPlainText(QString::fromStdString(annotation.text()));
    field_->selectAll();
    fitToText();
    // Connected after the opening text is in place, so filling the field is not reported as an
    // edit.
    connect(field_, &QTextEdit::textChanged, this, [this] {
        fitToText();
        if (callbacks_.changed) {
            callbacks_.changed(field_->plainText());
        }
    });
}

// Returns at once when neither colour nor size differs from the last call, so repeated calls do
// not lay the text out again.
void InlineTextAnnotationEditor::setAnnotationStyle(const TextAnnotationItem& annotation) {
    const std::int64_t color = annotation.style()->argbColor();
    if (color == color_ && annotation.fontSize() == fontSize_) {
        return;
    }
    color_ = color;
    // Kept as given rather than as clamped, because the comparison above is with the annotation's
    // own value.
    fontSize_ = annotation.fontSize();
    QFont font = field_->font();
    font.setPixelSize(pixelSizeOf(fontSize_));
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
    field_->setFont(font);
    // heightForWidth measures the document, so the document must have the same font as the field.
    field_->document()->setDefaultFont(font);
    // The low 32 bits are read as alpha, red, green and blue: 0x80FF0000 is a half-transparent
    // red.
    const QColor textColor = QColor::fromRgba(static_cast<QRgb>(color & 0xFFFFFFFF));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, textColor);
    // Lets the dark box drawn by the editor's paintEvent show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    // The placeholder has the text's colour at a fixed alpha of 0x66, 40 percent, whatever alpha
    // the annotation has.
    palette.setColor(QPalette::PlaceholderText,
                     QColor(textColor.red(), textColor.green(), textColor.blue(), 0x66));
    field_->setPalette(palette);
    field_->setCaretColor(textColor);
    fitToText();
}

void InlineTextAnnotationEditor::acceptFocus() {
    // From here on a click or Tab can also bring focus back to the field.
    field_->setFocusPolicy(Qt::StrongFocus);
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
    // The box paints its border according to the field's focus, so it needs a repaint of its own.
    update();
}

// Wraps the live document at the inner width, reads its height and restores the old width. At 280
// wide the text wraps at 268, and a height of 52.8 rounds up to 53 and becomes 65 with the
// padding. Empty text still gets the height of one line.
int InlineTextAnnotationEditor::heightForWidth(int width) const {
    QTextDocument* document = field_->document();
    const qreal previous = document->textWidth();
    // A text width of -1 turns wrapping off in Qt, and a box 11 wide would come to exactly that.
    document->setTextWidth(std::max(1, width - 2 * kPadding));
    const double lines = std::max(document->size().height(),
                                  QFontMetricsF(field_->font()).lineSpacing() * kLineHeight);
    document->setTextWidth(previous);
    return static_cast<int>(std::ceil(lines)) + 2 * kPadding;
}

QSize InlineTextAnnotationEditor::sizeHint() const {
    const int width = static_cast<int>(kWidth);
    return {width, heightForWidth(width)};
}

// Keeps the width and adjusts only the height. updateGeometry tells a surrounding layout, and the
// resize does the work where no layout places the box.
void InlineTextAnnotationEditor::fitToText() {
    updateGeometry();
    if (width() > 0) {
        resize(width(), heightForWidth(width()));
    }
}

void InlineTextAnnotationEditor::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool focused = field_->hasFocus();
    painter.setBrush(QColor::fromRgba(0xB3161A26));
    painter.setPen(QPen(focused ? QColor::fromRgba(0xFF5B8CFF) : QColor::fromRgba(0x66FFFFFF),
                        focused ? 1.4 : 1.0));
    // The inset is half of the wider 1.4 pen, so the stroke is not cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 6.0, 6.0);
}

}  // namespace corvane
