#include "html/state_sync.h"

#include "html/document_files.h"
#include "html/document_io.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/table_properties_panel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include <exception>
#include <utility>

namespace html {

namespace {

constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kWhite = 0x00FFFFFF;

QColor ColorOfNumber(uint32_t number)
{
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// The formatting buttons that show a command's state, by the command's name in the tick's states.
struct StateButton {
    const char* command;
    QAction* (FormattingToolbar::*button)() const;
};
constexpr StateButton kStateButtons[] = {
    {"SuperScript", &FormattingToolbar::SuperscriptBtn},
    {"SubScript", &FormattingToolbar::SubscriptBtn},
    {"JustifyLeft", &FormattingToolbar::LeftBtn},
    {"JustifyCenter", &FormattingToolbar::CenterBtn},
    {"JustifyRight", &FormattingToolbar::RightBtn},
    {"InsertOrderedList", &FormattingToolbar::NumberingBtn},
    {"InsertUnorderedList", &FormattingToolbar::BulletsBtn},
    {"Bold", &FormattingToolbar::BoldBtn},
    {"Italic", &FormattingToolbar::ItalicBtn},
    {"Underline", &FormattingToolbar::UnderlineBtn},
    {"Strikethrough", &FormattingToolbar::StrikethroughBtn},
};

// A panel takes part in the tick while the user has it open (hidden on its own or not).
bool Shown(const QWidget* panel)
{
    return panel && !panel->isHidden();
}

QString Text(const QVariantMap& values, const char* key)
{
    return values.value(QString::fromLatin1(key)).toString();
}

}  // namespace

StateSync::StateSync(Engine& engine, CallState& state, const StateControls& controls, LockKeyReader lockKeys)
    : engine_(engine), state_(state), controls_(controls), lockKeys_(std::move(lockKeys))
{
}

void StateSync::Tick()
{
    if (running_ || !engine_.IsReady())
        return;
    running_ = true;
    try {
        Run();
    } catch (const std::exception&) {
        // The document may not be ready, or an element went away under the tick: the next one
        // tries again.
    }
    running_ = false;
}

void StateSync::ForgetKept()
{
    keptMarkup_.clear();
    keptCaret_ = QVariant();
    hasKeptMarkup_ = false;
}

void StateSync::Run()
{
    const QVariantMap panels{{QStringLiteral("table"), Shown(controls_.tableProperties)},
                             {QStringLiteral("image"), Shown(controls_.image)},
                             {QStringLiteral("link"), Shown(controls_.hyperlink)},
                             {QStringLiteral("cell"), Shown(controls_.cellProperties)}};
    const QVariantMap tick = engine_.Call(QStringLiteral("stateTick"), {QVariant(panels)}).toMap();
    const QVariant markup = tick.value(QStringLiteral("markup"));
    if (!markup.isNull() && markup.isValid()) {
        keptMarkup_ = markup.toString();
        hasKeptMarkup_ = true;
    }
    keptCaret_ = tick.value(QStringLiteral("caret"));
    ShowFormatting(tick);
    if (Shown(controls_.tableProperties) && !SyncTable(tick.value(QStringLiteral("table")).toMap()))
        return;
    if (Shown(controls_.image) && !SyncImage(tick.value(QStringLiteral("image")).toMap()))
        return;
    if (Shown(controls_.hyperlink) && !SyncLink(tick.value(QStringLiteral("link")).toMap()))
        return;
    if (Shown(controls_.cellProperties) && !SyncCell(tick.value(QStringLiteral("cell")).toMap()))
        return;
    ShowIndicators(tick);
}

void StateSync::ShowFormatting(const QVariantMap& tick)
{
    FormattingToolbar* bar = controls_.formatting;
    if (!bar)
        return;
    const QVariantMap states = tick.value(QStringLiteral("states")).toMap();
    for (const StateButton& shows : kStateButtons)
        (bar->*shows.button)()->setChecked(states.value(QString::fromLatin1(shows.command)).toBool());

    // The palettes show the selection's colour without applying it; the remembered colour keeps
    // them from being set on every tick and from undoing a colour the user has just chosen.
    const QString foreColor = EngineColorToHtml(tick.value(QStringLiteral("foreColor")));
    if (foreColor.compare(state_.LastForeColor, Qt::CaseInsensitive) != 0) {
        state_.LastForeColor = foreColor;
        bar->ShowFontColor(ColorOfNumber(HtmlToColor(foreColor, kBlack)));
    }
    const QString backColor = EngineColorToHtml(tick.value(QStringLiteral("backColor")));
    if (backColor.compare(state_.LastBackColor, Qt::CaseInsensitive) != 0) {
        state_.LastBackColor = backColor;
        bar->ShowBackColor(ColorOfNumber(HtmlToColor(backColor, kWhite)));
    }

    // Setting a list's position does not apply it: the lists apply only what the user activates.
    // A font list ("Times New Roman, DejaVu Serif") shows as the first of its faces the box has.
    const QVariant fontName = tick.value(QStringLiteral("fontName"));
    QString name = fontName.isNull() ? QString() : fontName.toString();
    if (name.contains(u',')) {
        const QStringList faces = name.split(u',', Qt::SkipEmptyParts);
        name = faces.value(0).trimmed();
        for (const QString& face : faces)
            if (bar->FontName()->findText(face.trimmed(), Qt::MatchFixedString) >= 0) {
                name = face.trimmed();
                break;
            }
    }
    if (!name.isEmpty() && name.compare(state_.LastFontName, Qt::CaseInsensitive) != 0) {
        bar->FontName()->setCurrentIndex(bar->FontName()->findText(name, Qt::MatchFixedString));
        state_.LastFontName = name;
    }
    const QVariant fontSize = tick.value(QStringLiteral("fontSize"));
    bool isNumber = false;
    const int size = fontSize.isNull() ? 0 : fontSize.toInt(&isNumber);
    if (isNumber && size != state_.LastFontSize) {
        bar->FontSize()->setCurrentIndex(size >= 1 && size <= bar->FontSize()->count() ? size - 1 : -1);
        state_.LastFontSize = size;
    }
}

bool StateSync::SyncTable(const QVariantMap& table)
{
    TablePropertiesPanel* panel = controls_.tableProperties;
    if (table.isEmpty()) {
        state_.LastTableId.clear();
        panel->ResetTableFields();
        return true;
    }
    const QString id = Text(table, "uid");
    if (id == state_.LastTableId)
        return false;
    state_.LastTableId = id;
    panel->ShowTableValues(table);
    return true;
}

bool StateSync::SyncImage(const QVariantMap& image)
{
    ImagePanel* panel = controls_.image;
    if (image.isEmpty()) {
        state_.LastImageId.clear();
        panel->SetUpdating(false);
        return true;
    }
    const QString id = Text(image, "uid");
    if (id == state_.LastImageId)
        return false;
    state_.LastImageId = id;
    // The picture moves into the work folder before the panel shows where it is.
    LocalizeImage(engine_, state_, id, downloadTimeoutMs_);
    const QString source = CleanUrl(ElementAttribute(engine_, id, QStringLiteral("src")));
    panel->ShowImageValues(Text(image, "alt"), Text(image, "align"), source, Text(image, "hspace"), Text(image, "vspace"));
    panel->SetUpdating(true);
    return true;
}

bool StateSync::SyncLink(const QVariantMap& link)
{
    HyperlinkPanel* panel = controls_.hyperlink;
    if (link.isEmpty()) {
        state_.LastLinkId.clear();
        panel->SetUpdating(false);
        return true;
    }
    const QString id = Text(link, "uid");
    if (id == state_.LastLinkId)
        return false;
    state_.LastLinkId = id;
    LocalizeLink(engine_, state_, id);
    const QString href = ElementAttribute(engine_, id, QStringLiteral("href"));
    // A named anchor: nothing to show.
    if (href.isEmpty())
        return false;
    SetElementAttribute(engine_, id, QStringLiteral("href"), CleanUrl(href));
    // The engine reads every href back as an absolute address (an in-page anchor as the editing
    // page's address + "#name", a file as a file:// address), which would make every link a web
    // page; the kind is told from the address in its plain form.
    panel->ShowLink(CleanUrl(ElementAttribute(engine_, id, QStringLiteral("href"))));
    panel->SetUpdating(true);
    return true;
}

bool StateSync::SyncCell(const QVariantMap& cell)
{
    CellPropertiesPanel* panel = controls_.cellProperties;
    if (cell.isEmpty()) {
        state_.LastCellId.clear();
        panel->ResetCellFields();
        return true;
    }
    const QString id = Text(cell, "uid");
    if (id == state_.LastCellId)
        return false;
    state_.LastCellId = id;
    panel->ShowCellValues(cell);
    return true;
}

void StateSync::ShowIndicators(const QVariantMap& tick)
{
    const LockKeyState keys = lockKeys_ ? lockKeys_() : LockKeyState{};
    if (controls_.capsLock)
        controls_.capsLock->setEnabled(keys.capsLock);
    if (controls_.numLock)
        controls_.numLock->setEnabled(keys.numLock);
    if (controls_.insert)
        controls_.insert->setText(tick.value(QStringLiteral("overwrite")).toBool() ? QStringLiteral("OVR")
                                                                                  : QStringLiteral("INS"));
}

}  // namespace html
