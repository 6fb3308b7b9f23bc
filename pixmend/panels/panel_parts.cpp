#include "pixmend/panels/panel_parts.h"

#include <QGridLayout>
#include <QLabel>

namespace pixmend {

void AddLabelledEdit(QGridLayout* grid, const QString& caption, QWidget* edit, int row, int column)
{
    auto* label = new QLabel(caption, edit->parentWidget());
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
}

}  // namespace pixmend
