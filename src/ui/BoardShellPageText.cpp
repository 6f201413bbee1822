// Editing a text annotation in place, and the page's transient messages.
#include <cmath>
#include <utility>

#include "board/BoardCommand.h"
#include "ui/BoardShellPage.h"
#include "ui/FloatingBoardToolbar.h"
#include "ui/FloatingLayout.h"
#include "ui/InlineTextAnnotationEditor.h"
#include "ui/InteractiveRegionReporter.h"
#include "ui/TransientMessageBar.h"

namespace corvane {

// Runs the in-place edit of one text annotation. Starting an edit replaces any earlier editor,
// then waits for a frame and for the host to grant text focus; a refusal ends the edit with a
// message. Each text change goes straight into the session as a command, so finishing only ends
// the editing state and has no text left to save. editingTextAnnotationId_ marks the active edit,
// and late callbacks compare it and the editor with the ones they were created for.
void BoardShellPage::beginTextAnnotationEdit(
    const std::shared_ptr<const TextAnnotationItem>& annotation) {
    if (!annotation) {
        return;
    }
    disposeTextEditingResources();
    regions_.textEditor.reset();
    // Copied because the callbacks below run after this call has returned.
    const std::string id = annotation->id();
    auto* editor = new InlineTextAnnotationEditor(
        *annotation,
        {.changed = [this, id](const std::string& text) { updateTextAnnotation(id, text); },
         .done = [this] { finishTextAnnotationEdit(); },
         .focusLost = [this] { finishTextAnnotationEdit(); }},
        this);
    // Stays hidden until layoutTextEditor has given it a place and a size.
    editor->hide();
    editor->stackUnder(layers_.toolbar);
    new InteractiveRegionReporter(*editor, frames_, [this](std::optional<QRectF> region) {
        setReportedTextEditorRegion(region);
    });
    textEditor_ = editor;
    editingTextAnnotationId_ = id;
    requestRebuild();
    frames_.addPostFrameCallback([this, watch = life_.watch(), id, editor = textEditor_] {
        // Another edit may have started or this one ended before the frame; focus must then not go
        // to the old editor.
        if (!watch.get() || editingTextAnnotationId_ != id || editor != textEditor_) {
            return;
        }
        requestTextInputFocusAndFocusEditor(id, editor);
    });
}

void BoardShellPage::requestTextInputFocusAndFocusEditor(
    const std::string& id, const QPointer<InlineTextAnnotationEditor>& editor) {
    requestTextInputFocus().whenComplete([this, watch = life_.watch(), id,
                                          editor](const toolkit::Outcome<bool>& answer) {
        // An answer for an edit that has ended or been replaced changes nothing.
        if (!watch.get() || editingTextAnnotationId_ != id || !editor || editor != textEditor_) {
            return;
        }
        // A failed answer and an answer of false are treated alike: the edit ends and the user is
        // told.
        if (answer.hasValue() && answer.value()) {
            editor->acceptFocus();
            return;
        }
        finishTextAnnotationEdit();
        showTransientMessage(kTextFocusUnavailable);
    });
}

void BoardShellPage::updateTextAnnotation(const std::string& id, const std::string& text) {
    if (!mounted()) {
        return;
    }
    const BoardSessionPtr before = session();
    // The same session pointer coming back means the command changed nothing, and no rebuild is
    // needed.
    if (sessionController_.apply(UpdateTextAnnotationCommand(id, text)) != before) {
        requestRebuild();
    }
}

void BoardShellPage::finishTextAnnotationEdit() {
    // Both the done and the focus-lost callback lead here; whichever comes second finds no id and
    // returns.
    if (!mounted() || !editingTextAnnotationId_) {
        return;
    }
    // The editor widget itself is kept. With no id, editingTextAnnotation returns null and the
    // next layoutTextEditor hides it.
    editingTextAnnotationId_.reset();
    regions_.textEditor.reset();
    requestRebuild();
    scheduleInteractiveRegionUpdate();
}

std::shared_ptr<const TextAnnotationItem> BoardShellPage::editingTextAnnotation() const {
    if (!editingTextAnnotationId_) {
        return nullptr;
    }
    const auto& items = session()->items();
    // Searched from the end, so the last item wins if an id occurs twice. The cast is valid
    // because asTextAnnotation has just confirmed the type.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if ((*item)->asTextAnnotation() != nullptr && (*item)->id() == *editingTextAnnotationId_) {
            return std::static_pointer_cast<const TextAnnotationItem>(*item);
        }
    }
    return nullptr;
}

std::shared_ptr<const TextAnnotationItem> BoardShellPage::latestTextAnnotation() const {
    const auto& items = session()->items();
    // The latest annotation is the last one in item order; no time is compared.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if ((*item)->asTextAnnotation() != nullptr) {
            return std::static_pointer_cast<const TextAnnotationItem>(*item);
        }
    }
    return nullptr;
}

void BoardShellPage::disposeTextEditingResources() {
    editingTextAnnotationId_.reset();
    if (textEditor_) {
        // Hiding first lets a field with focus give it up while the page is still whole.
        QWidget* editor = textEditor_.data();
        // The member and the id are cleared before hiding, so a focus-lost callback raised by the
        // hide finds no edit to finish.
        textEditor_.clear();
        editor->hide();
        // Deletion waits for the event loop, because this can run while one of the editor's own
        // callbacks is still on the stack.
        editor->deleteLater();
    }
}

void BoardShellPage::setReportedTextEditorRegion(std::optional<QRectF> region) {
    if (!mounted() || region == regions_.textEditor) {
        return;
    }
    regions_.textEditor = region;
    publishInteractiveRegions(true);
}

void BoardShellPage::layoutTextEditor() {
    if (!textEditor_) {
        return;
    }
    const std::shared_ptr<const TextAnnotationItem> annotation = editingTextAnnotation();
    // Covers an edit that has finished as well as an annotation that has left the session during
    // the edit.
    if (!annotation) {
        textEditor_->hide();
        return;
    }
    textEditor_->setAnnotationStyle(*annotation);
    const QPointF position =
        FloatingLayout::inlineTextEditorPosition(annotation->anchor(), viewportSize_);
    // The width is fixed and the height follows from it, so the editor grows downwards from its
    // position as the text needs more room.
    const int width = static_cast<int>(InlineTextAnnotationEditor::kWidth);
    textEditor_->setGeometry(static_cast<int>(std::lround(position.x())),
                             static_cast<int>(std::lround(position.y())), width,
                             textEditor_->heightForWidth(width));
    textEditor_->show();
}

void BoardShellPage::showTransientMessage(const std::string& text) {
    if (!mounted()) {
        return;
    }
    layers_.messageBar->showMessage(text);
}

QString BoardShellPage::transientMessage() const {
    return layers_.messageBar->text();
}

toolkit::Future<bool> BoardShellPage::requestTextInputFocus() const {
    try {
        if (bootstrap_->requestTextInputFocus) {
            return bootstrap_->requestTextInputFocus();
        }
    } catch (...) {
        // A host call that raises is a refusal.
    }
    // A missing callback and one that throws both end in a completed false, so the caller handles
    // them in the same place as a refusal by the host.
    return toolkit::Future<bool>::ready(false, executor_);
}

}  // namespace corvane
