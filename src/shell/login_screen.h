#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pos {

class IconRenderer;

// The login card: user, password (with the show/hide eye), the remember box
// and the three help links. The shell reads the fields and runs the login.
class LoginScreen final : public QWidget {
    Q_OBJECT
  public:
    // Addresses of the maker's guide, module catalogue and support chat.
    static constexpr const char* GUIDE_URL =
        "https://velmora-pos.github.io/docs/manual-primeros-pasos.html";
    static constexpr const char* CATALOGUE_URL =
        "https://velmora-pos.github.io/docs/catalogo-modulos.html";
    static constexpr const char* SUPPORT_URL = "https://wa.me/message/VELMORAPOS";

    LoginScreen(QWidget* parent, IconRenderer& icons, const QString& username,
                const QString& password, bool remember);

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

  private:
    IconRenderer& icons_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* eye_ = nullptr;
    QCheckBox* remember_ = nullptr;
};

}  // namespace pos
