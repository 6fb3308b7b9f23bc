/*
 * Reads the probes script from the program's Qt resources and adds its UTF-8 text to the engine as
 * a script part.
 */
#include "probes.h"

#include "html/engine.h"

#include <QFile>

#include <stdexcept>

namespace html_test {

void AddProbes(html::Engine& engine)
{
    QFile script(QStringLiteral(":/html_test/probes.js"));
    // Throws instead of returning, so no test runs without its probes.
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("the probes script is missing from the program");
    engine.AddScriptPart(QString::fromUtf8(script.readAll()));
}

}  // namespace html_test
