// Compiles only where Qt is linked; see CMakeLists.txt.
#include <QObject>
