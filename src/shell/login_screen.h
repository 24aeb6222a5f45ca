#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QUrl;

namespace pos {

class IconRenderer;
struct ServiceEndpoints;

// The login card: user, password (with the show/hide eye), the remember box
// and the three help links. The shell reads the fields and runs the login.
class LoginScreen final : public QWidget {
    Q_OBJECT
  public:
    // `links`: the guide, module catalogue and support chat addresses, opened
    // with `open_url` (QDesktopServices::openUrl when empty); one that opens
    // no browser gets a box with the address to copy.
    LoginScreen(QWidget* parent, IconRenderer& icons, const ServiceEndpoints& links,
                const QString& username, const QString& password, bool remember,
                std::function<bool(const QUrl&)> open_url = {});

    QString username() const;
    QString password() const;
    bool remember() const;
    bool password_masked() const;
    void toggle_password();

    QLineEdit* user_entry() const { return user_; }
    QLineEdit* password_entry() const { return password_; }

  signals:
    // The login button, or Enter anywhere on the screen.
    void login_requested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The first field still empty takes the keyboard: the name, or the
    // password when a remembered name is filled in.
    void showEvent(QShowEvent* event) override;

  private:
    IconRenderer& icons_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* eye_ = nullptr;
    QCheckBox* remember_ = nullptr;
};

}  // namespace pos
