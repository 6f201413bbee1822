#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QColor>
#include <QTextEdit>
#include <QWidget>

#include "app/controllers/TextInputSubmitPolicy.h"
#include "board/BoardItem.h"

namespace corvane {

// The field the inline editor types into: several lines, plain text only, and the submit policy
// sees every key before the field does.
class InlineTextField final : public QTextEdit {
  public:
    InlineTextField(TextInputSubmitPolicy::KeyHandler keys, std::function<void()> focusLost,
                    QWidget* parent);

    static constexpr int kCaretWidth = 2;

    // The field's text with line breaks as '\n', UTF-8.
    std::string plainText() const;
    // The caret is drawn kCaretWidth wide in this colour while the field has focus; it does not
    // blink.
    void setCaretColor(const QColor& color);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    TextInputSubmitPolicy::KeyHandler keys_;
    std::function<void()> focusLost_;
    QColor caretColor_ = Qt::black;
};

// Edits a text annotation in place, over the annotation. It opens with the whole text selected
// but cannot take keyboard focus until `acceptFocus` (the overlay window only receives typing
// once the host has given it keyboard focus). Every change of the text is reported at once; Enter
// or keypad Enter without Shift, and Escape, report the end of editing, Shift+Enter adds a line.
// Losing keyboard focus after having had it also ends editing. It grows with its text.
class InlineTextAnnotationEditor final : public QWidget {
  public:
    static constexpr const char* kFieldName = "inline-text-annotation-editor";
    static constexpr double kWidth = 280.0;

    struct Callbacks {
        std::function<void(const std::string& text)> changed;
        std::function<void()> done;
        std::function<void()> focusLost;
    };

    InlineTextAnnotationEditor(const TextAnnotationItem& annotation, Callbacks callbacks,
                               QWidget* parent);

    // Takes the annotation's colour and size; the text stays the field's.
    void setAnnotationStyle(const TextAnnotationItem& annotation);
    // The host granted keyboard focus: the field takes it and selects its whole text.
    void acceptFocus();

    InlineTextField& field() { return *field_; }
    std::string text() const { return field_->plainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void fitToText();

    Callbacks callbacks_;
    InlineTextField* field_;
    std::int64_t color_ = 0;
    double fontSize_ = 0.0;
};

}  // namespace corvane
