#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "app/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The start-up shows windows; the maintenance sub-commands run on a
    // console without a display, yet the credential store needs an event loop.
    std::unique_ptr<QCoreApplication> app;
    if (args.empty())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("VelmoraPOS");
    return pos::app::run(args);
}
