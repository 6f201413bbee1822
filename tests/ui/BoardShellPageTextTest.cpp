/*
 * Checks the life of a text annotation on the board, from the click that creates it to the end of
 * its editing. A click with the text tool adds the annotation, asks the host for keyboard focus
 * and opens an inline editor; typed letters then go from the editor's field into the annotation in
 * the session. The tests end the edit in different ways, refuse or delay the focus answer, and
 * compare the annotation, the undo history and what the board surface paints. Most steps need
 * settle() before the result can be read.
 */
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTest>

#include "rendering/surface/BoardSurface.h"
#include "ui/BoardShellPageFixture.h"
#include "ui/InlineTextAnnotationEditor.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;
using testing_support::ScriptedHostCall;

class BoardShellPageTextTest : public BoardShellPageFixture {
  protected:
    // The text tool is chosen up front, so a plain click is enough to create an annotation in the
    // tests.
    void SetUp() override {
        startPage();
        page_->selectTool(ToolKind::text);
        settle();
    }

    // A text-tool click at (x, y): the annotation and its editor.
    void clickText(double x, double y) {
        page_->handlePointerDown(mouseAt(x, y));
        page_->handlePointerUp(mouseAt(x, y));
        settle();
    }

    // Asks the page anew on each call, since a new edit can bring a new editor. It must not be
    // used before the first edit, when there may be no editor.
    InlineTextField& field() { return page_->textEditor()->field(); }

    // Keys as the window system delivers them: to whichever widget has the keyboard.
    void typeThroughWindow(std::string_view letters) {
        for (const char letter : letters) {
            QTest::keyClick(page_->windowHandle(), letter);
        }
    }
    // Needs an annotation to exist: latestTextAnnotation gives null once the last one has been
    // undone.
    std::string annotationText() const { return page_->latestTextAnnotation()->text(); }

    // The ids of the items the board surface paints now.
    std::vector<std::string> paintedIds() const {
        std::vector<std::string> ids;
        const auto* surface = page_->findChild<BoardSurface*>(QStringLiteral("board-surface"));
        for (const BoardItemPtr& item : surface->painter().session()->items()) {
            ids.push_back(item->id());
        }
        return ids;
    }
};

TEST_F(BoardShellPageTextTest, GrantedFocusOpensTheEditorOverTheAnnotationWithAllTextSelected) {
    clickText(200, 150);
    ASSERT_TRUE(page_->editingTextAnnotationId().has_value());
    EXPECT_EQ(fake_.textFocus.calls(), 1);
    ASSERT_NE(page_->textEditor(), nullptr);
    EXPECT_TRUE(page_->textEditor()->isVisible());
    EXPECT_EQ(page_->textEditor()->pos(), QPoint(200, 150));
    EXPECT_EQ(page_->textEditor()->width(), 280);
    EXPECT_EQ(field().focusPolicy(), Qt::StrongFocus);
    // A new annotation starts out as "Text". With all of it selected, the first typed letter
    // replaces it.
    EXPECT_EQ(field().textCursor().selectedText(), QStringLiteral("Text"));
    // The editor is one of the places that keep their clicks in pointer mode.
    EXPECT_EQ(page_->currentInteractiveRegions().size(), 2U);
}

TEST_F(BoardShellPageTextTest, TheBoardLeavesTheEditedAnnotationToTheEditor) {
    clickText(100, 100);
    const std::string first = page_->latestTextAnnotation()->id();
    // The first edit is closed so that the surface has a finished annotation to paint while the
    // second one is open.
    page_->finishTextAnnotationEdit();
    settle();
    clickText(400, 400);
    const std::string edited = page_->latestTextAnnotation()->id();
    ASSERT_EQ(page_->editingTextAnnotationId(), edited);
    EXPECT_EQ(paintedIds(), std::vector<std::string>{first}) << "drawn once, by the editor";

    QTest::keyClicks(&field(), QStringLiteral("ab"));
    settle();
    EXPECT_EQ(annotationText(), "ab");
    EXPECT_EQ(paintedIds(), std::vector<std::string>{first}) << "nor while typing";

    QTest::keyClick(&field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(paintedIds(), (std::vector<std::string>{first, edited})) << "back on the board";
}

TEST_F(BoardShellPageTextTest, FiveTypedLettersAreFiveUndoStepsBackToText) {
    clickText(100, 100);
    // Taken after the click, so the step that created the annotation is already counted.
    const std::size_t before = session().undoSnapshots().size();
    QTest::keyClicks(&field(), QStringLiteral("hello"));
    settle();
    EXPECT_EQ(annotationText(), "hello");
    EXPECT_EQ(session().undoSnapshots().size(), before + 5);

    page_->undo();
    settle();
    EXPECT_FALSE(page_->editingTextAnnotationId()) << "undo ends the edit";
    EXPECT_EQ(annotationText(), "hell");
    // One undo has led to "hell"; the next four give "hel", "he", "h" and "Text". The last step
    // goes straight to "Text" because the first letter replaced the whole selection.
    for (int i = 0; i < 4; ++i) {
        page_->undo();
    }
    settle();
    EXPECT_EQ(annotationText(), "Text");
    // The sixth undo takes back the click itself, and the annotation goes with it.
    page_->undo();
    settle();
    EXPECT_EQ(page_->latestTextAnnotation(), nullptr);
    // The editor object is still there after the edit, only hidden.
    EXPECT_FALSE(page_->textEditor()->isVisible());
}

TEST_F(BoardShellPageTextTest, EnterEndsEditingAndShiftEnterAddsALine) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool ends;
    };
    for (const Case& c : {Case{"Enter", Qt::Key_Return, Qt::NoModifier, true},
                          Case{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
                          Case{"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false},
                          Case{"Shift+keypad Enter", Qt::Key_Enter,
                               Qt::ShiftModifier | Qt::KeypadModifier, false}}) {
        SCOPED_TRACE(c.name);
        clickText(300, 300);
        // The three inputs go straight to the field with no settle() between them. Plain Enter
        // must add nothing to the text, giving "ab", while with Shift a line break stands between
        // the letters.
        QTest::keyClicks(&field(), QStringLiteral("a"));
        QTest::keyClick(&field(), c.key, c.modifiers);
        QTest::keyClicks(&field(), QStringLiteral("b"));
        settle();
        EXPECT_EQ(page_->editingTextAnnotationId().has_value(), !c.ends);
        EXPECT_EQ(annotationText(), c.ends ? "ab" : "a\nb") << "'\\n' is what is stored";
        // The Shift rows leave the edit open; ending it here lets the next row begin with a fresh
        // annotation.
        page_->finishTextAnnotationEdit();
        settle();
    }
}

TEST_F(BoardShellPageTextTest, RefusedOrFailedFocusEndsTheEditWithAMessage) {
    // The refusal has to come first: the raising case replaces the host function for the rest of
    // the test, and the scripted answer would no longer be reached.
    for (const bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "raises" : "refused");
        if (raise) {
            fake_.bootstrap->requestTextInputFocus = []() -> toolkit::Future<bool> {
                // Thrown by the call itself, before there is a future, so the page has to handle a
                // direct exception as well as a negative answer.
                throw std::runtime_error("host gone");
            };
        } else {
            fake_.textFocus.script({ScriptedHostCall::Answer::no});
        }
        clickText(100, 100);
        EXPECT_FALSE(page_->editingTextAnnotationId());
        EXPECT_EQ(page_->transientMessage(), QStringLiteral("Text input focus is unavailable."));
        EXPECT_EQ(annotationText(), "Text") << "the annotation stays";
        // 3900 and then 200 more milliseconds put the two checks on either side of the four-second
        // limit.
        advance(std::chrono::milliseconds(3900));
        EXPECT_FALSE(page_->transientMessage().isEmpty());
        advance(std::chrono::milliseconds(200));
        EXPECT_TRUE(page_->transientMessage().isEmpty()) << "shown for four seconds";
    }
}

TEST_F(BoardShellPageTextTest, AFocusAnswerForAnEarlierEditIsIgnored) {
    // Focus answers are held back until released, so two edits can be waiting at the same time.
    fake_.textFocus.holdAll(true);
    clickText(100, 100);
    InlineTextAnnotationEditor* first = page_->textEditor();
    clickText(400, 400);
    InlineTextAnnotationEditor* second = page_->textEditor();
    // The earlier editor is only compared by address and not used again, since it may no longer
    // exist.
    ASSERT_NE(first, second);
    ASSERT_EQ(fake_.textFocus.heldCount(), 2U);

    fake_.textFocus.release(false);  // the first edit's answer
    settle();
    EXPECT_TRUE(page_->editingTextAnnotationId()) << "the second edit goes on";
    EXPECT_TRUE(page_->transientMessage().isEmpty());
    // This answer belongs to the second edit, and only now may its field accept the keyboard.
    fake_.textFocus.release(true);
    settle();
    EXPECT_EQ(second->field().focusPolicy(), Qt::StrongFocus);
}

TEST_F(BoardShellPageTextTest, KeysAfterTheEditEndedNoLongerReachTheAnnotation) {
    // The board's window keeps the keyboard after an edit: what the presenter types next must
    // not go on editing a field that is no longer shown.
    const std::function<void()> ends[] = {
        [this] { QTest::keyClick(&field(), Qt::Key_Return); },
        [this] { QTest::keyClick(page_->windowHandle(), Qt::Key_Escape); },
        [this] { page_->selectTool(ToolKind::pen); },
        [this] { page_->finishTextAnnotationEdit(); },
    };
    // The index also places the click, at y 100, 200, 300 and 400, so each round has its own
    // annotation.
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        SCOPED_TRACE(i);
        // The third way of ending leaves the pen selected, so the text tool must be chosen again.
        page_->selectTool(ToolKind::text);
        page_->activateWindow();
        clickText(100, 100 + 100 * static_cast<double>(i));
        // Without an active window no widget has the keyboard, and the typing below would prove
        // nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page_->windowHandle()));
        ASSERT_EQ(QApplication::focusWidget(), &field());
        typeThroughWindow("ab");
        settle();
        ASSERT_EQ(annotationText(), "ab") << "typed through the window";

        ends[i]();
        settle();
        EXPECT_FALSE(page_->editingTextAnnotationId());
        EXPECT_NE(QApplication::focusWidget(), &field());
        typeThroughWindow("xyz");
        // A field that still had the keyboard could take this as its own undo and remove a letter,
        // so the text has to stay the same after it too.
        QTest::keyClick(page_->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(annotationText(), "ab");
    }
}

TEST_F(BoardShellPageTextTest, TheCaretIsTwoPixelsWideInTheAnnotationsColour) {
    // A colour that neither the field's own caret (it inverts what is under it) nor its
    // background gives.
    constexpr QRgb kInk = 0xFFE0402A;
    // Chosen before the click, so that the new annotation and its caret take this colour.
    page_->selectColor(kInk);
    page_->activateWindow();
    clickText(200, 150);
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_->windowHandle()));
    ASSERT_EQ(QApplication::focusWidget(), &field());
    // An empty field, so that no letter in the same colour touches the caret.
    QTest::keyClick(&field(), Qt::Key_Delete);
    // All of "Text" was selected when the editor opened, so a single Delete empties the field.
    ASSERT_TRUE(field().toPlainText().isEmpty());

    // The caret's rectangle is in viewport coordinates, so it is the viewport that is grabbed.
    // Reading pixels at the same numbers relies on a pixel ratio of 1.
    const QRect caret = field().cursorRect();
    const QImage image = field().viewport()->grab().toImage();
    // Read at half the caret's height, away from its ends.
    const int y = caret.center().y();
    EXPECT_EQ(image.pixel(caret.left(), y), kInk);
    EXPECT_EQ(image.pixel(caret.left() + 1, y), kInk);
    EXPECT_NE(image.pixel(caret.left() + 2, y), kInk) << "two pixels wide";
    EXPECT_NE(image.pixel(caret.left() - 1, y), kInk);
}

TEST_F(BoardShellPageTextTest, AnotherToolEndsEditing) {
    clickText(100, 100);
    page_->selectTool(ToolKind::pen);
    settle();
    EXPECT_FALSE(page_->editingTextAnnotationId());
    EXPECT_FALSE(page_->textEditor()->isVisible());
    // Only the toolbar's region is left once the editor is hidden.
    EXPECT_EQ(page_->currentInteractiveRegions().size(), 1U);
}

}  // namespace
}  // namespace corvane
