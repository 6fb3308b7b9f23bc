// The start shared by the html editor's benchmark programs.
#pragma once

#include "html/engine.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace bench_support {

// Readies the process for the editing page before its QApplication exists: the res scheme known,
// GL contexts shared as the web engine wants, and offscreen unless a platform was chosen.
inline void PrepareHtmlBench()
{
    html::RegisterEditorScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace bench_support
