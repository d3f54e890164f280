// Compiles only where the widgets are linked; see CMakeLists.txt.
#include <QWidget>
