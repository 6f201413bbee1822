#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

#include "ui/faces/ToolbarButtonFace.h"
#include "ui/faces/ToolbarGlyph.h"

class QSlider;

namespace corvane {

// The controls of the floating toolbar. Each is a plain view that paints itself and reports
// presses through the callback it was given; the toolbar sets their selected and enabled states
// on every rebuild.

// A 36 by 36 button that shows its image from the application's assets when it has an image name
// and its glyph otherwise, in the state word of the moment: active while selected, hover while
// the mouse is over it, normal otherwise. A button without a press operation is disabled.
class ToolbarIconButton : public QAbstractButton {
  public:
    ToolbarIconButton(const QString& key, ToolbarGlyph glyph, std::optional<std::string> imageName,
                      QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    void setGlyph(ToolbarGlyph glyph);
    ToolbarGlyph glyph() const { return glyph_; }
    const std::optional<std::string>& imageName() const { return imageName_; }
    // Sets what a press does; none disables the button.
    void setOperation(std::function<void()> operation);

    ToolbarButtonState faceState() const;
    // The resource path of the image drawn now; empty for a button drawn from its glyph.
    QString currentImagePath() const;

    QSize sizeHint() const override { return {kToolbarButtonSize, kToolbarButtonSize}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    ToolbarGlyph glyph_;
    std::optional<std::string> imageName_;
    std::function<void()> operation_;
    bool active_ = false;
    bool hovering_ = false;
};

// A tile in the active colour with a white glyph; always drawn as selected.
class ToolbarMenuIcon : public QWidget {
  public:
    ToolbarMenuIcon(const QString& key, ToolbarGlyph glyph, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kToolbarButtonSize, kToolbarButtonSize}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ToolbarGlyph glyph_;
};

// A colour swatch: a 22-pixel disc in a 30 by 36 cell, ringed while selected.
class ToolbarColorSwatch : public QAbstractButton {
  public:
    static constexpr int kWidth = 30;

    ToolbarColorSwatch(const QString& key, QRgb color, std::function<void()> operation,
                       QWidget* parent = nullptr);

    QRgb color() const { return color_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override { return {kWidth, kToolbarButtonSize}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRgb color_;
    bool selected_ = false;
};

// The thickness control: a preview of the line width and a slider from 1 to 32 in whole steps.
class ToolbarThicknessSlider : public QWidget {
  public:
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 32;

    ToolbarThicknessSlider(std::function<void(double)> onChange, QWidget* parent = nullptr);

    // Shows the style's thickness held to 1..32; reports nothing.
    void setThickness(double thickness);
    // The value shown, 1..32.
    double value() const { return value_; }
    QSlider& slider() { return *slider_; }
    // clamp(value / 3.2, 1, 10).
    static double previewStrokeWidth(double value);

    QSize sizeHint() const override { return {168, kToolbarButtonSize}; }

  private:
    class Preview;

    void show(double value);

    std::function<void(double)> onChange_;
    Preview* preview_;
    QSlider* slider_;
    double value_ = kMinimum;
};

// The version text ("v" and the program's version), 58 by 36.
class ToolbarVersionBadge : public QWidget {
  public:
    explicit ToolbarVersionBadge(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {58, kToolbarButtonSize}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The grip left of the rows, 28 by 80: a press starts dragging the toolbar and moves follow it.
// Positions are in the overlay window's logical pixels.
class ToolbarDragHandle : public QWidget {
  public:
    struct Operations {
        std::function<void(QPointF)> start;
        std::function<void(QPointF)> dragTo;
        std::function<void()> end;
    };

    explicit ToolbarDragHandle(Operations operations, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {28, 80}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QPointF windowPosition(const QMouseEvent& event) const;

    Operations operations_;
    bool dragging_ = false;
};

}  // namespace corvane
