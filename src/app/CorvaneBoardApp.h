#pragma once

#include <QColor>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/runtime/AppBootstrap.h"

namespace corvane {

// The application's look, fixed: a light scheme from one seed colour.
struct CorvaneBoardTheme {
    static constexpr QRgb kSeedColor = 0xFF2F6F5E;
    static constexpr QRgb kPageBackground = 0xFFF7F8F6;
    static constexpr std::chrono::milliseconds kThemeAnimation{200};
};

// The root view: holds the bootstrap for as long as the views live and shows the page of its
// one route. Pages paint their own backgrounds (the board is an overlay and must stay clear).
class CorvaneBoardApp final : public QWidget {
  public:
    static constexpr const char* kTitle = "Corvane Board";
    static constexpr const char* kStartRoute = "/";

    using PageBuilder =
        std::function<QWidget*(const std::shared_ptr<const AppBootstrap>&, QWidget* parent)>;

    CorvaneBoardApp(std::shared_ptr<const AppBootstrap> bootstrap, QWidget* parent);

    // Exactly one route, "/", whose page is the board.
    static std::map<std::string, PageBuilder> routes();

    const std::shared_ptr<const AppBootstrap>& bootstrap() const { return bootstrap_; }

  private:
    std::shared_ptr<const AppBootstrap> bootstrap_;
};

}  // namespace corvane
