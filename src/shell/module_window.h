#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "core/base/clock.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace pos {

class SessionTimer;

// One separate module window: a header strip (user and module, session
// clock since login) over the module screen. Destroyed when closed; the
// shell's member pointer then clears itself.
class ModuleWindow final : public QWidget {
    Q_OBJECT
  public:
    struct Kind {
        const char* object_name;  // "pos_window", ...
        QString title;
        int width;
        int height;
        QString header_suffix;
        bool fixed_header;  // the terminal's strip keeps exactly 45 pixels
    };
    static const Kind& pos_kind();
    static const Kind& inventory_kind();
    static const Kind& cxc_kind();
    static const Kind& bakery_kind();

    ModuleWindow(QWidget* owner, const Kind& kind, const QString& user_name,
                 std::optional<std::chrono::system_clock::time_point> login_time,
                 const Clock& clock);

    // Puts the module screen below the header; the window owns it.
    void set_content(QWidget* screen);
    QWidget* content() const { return content_; }
    QWidget* body() const { return body_; }
    QLabel* header_label() const { return header_label_; }
    SessionTimer* session_timer() const { return session_timer_; }
    QFrame* header() const { return header_; }

    // Shows it (maximised) when hidden or minimised, raises and activates it,
    // and gives the keyboard focus to where its screen's user types next.
    void bring_to_front();

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QFrame* header_ = nullptr;
    QLabel* header_label_ = nullptr;
    SessionTimer* session_timer_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* body_layout_ = nullptr;
};

}  // namespace pos
