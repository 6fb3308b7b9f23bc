#include "common/error.h"

namespace common {

Error::Error(const QString& text) : std::runtime_error(text.toStdString()) {}

QString Error::text() const { return QString::fromUtf8(what()); }

QString FormatText(const QString& format, const QStringList& args)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && next < args.size()) {
            result += args[next++];
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

}  // namespace common
