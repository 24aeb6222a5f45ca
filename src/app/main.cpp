#include <QCoreApplication>

#include "app/commands.h"

int main(int argc, char** argv) {
    // The credential store needs a Qt event loop to talk to the desktop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("VelmoraPOS");
    return pos::app::run(std::vector<std::string>(argv + 1, argv + argc));
}
