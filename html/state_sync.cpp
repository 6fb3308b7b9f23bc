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
#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>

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

// Wakes the ticks on the user's input anywhere in the application: keys, buttons, the wheel, a
// drag with a button held, a drop, the input method, a change of focus or of the active window.
class InputWatch : public QObject {
public:
    explicit InputWatch(StateSync& sync) : sync_(sync) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
            sync_.Wake();
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
                sync_.Wake();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    StateSync& sync_;
};

}  // namespace

StateSync::StateSync(Engine& engine, CallState& state, const StateControls& controls, LockKeyReader lockKeys)
    : engine_(engine), state_(state), controls_(controls), lockKeys_(std::move(lockKeys))
{
    if (qApp) {
        inputWatch_ = std::make_unique<InputWatch>(*this);
        qApp->installEventFilter(inputWatch_.get());
    }
    pictureTimeout_.setSingleShot(true);
    QObject::connect(&pictureTimeout_, &QTimer::timeout, &context_, [this] {
        if (picture_)
            picture_->Abandon();
    });
}

StateSync::~StateSync()
{
    // The download goes before its manager, and its file with it.
    AbandonPictureDownload();
}

void StateSync::Tick()
{
    if (running_ || !engine_.IsReady())
        return;
    const bool quiet = asked_ && awakeTicks_ == 0 && engine_.CommandCount() == seenCommands_ && ShownPanels() == lastPanels_;
    if (quiet && ++quietTicks_ < kQuietTicksBetweenAsks)
        return;
    quietTicks_ = 0;
    if (awakeTicks_ > 0)
        --awakeTicks_;
    running_ = true;
    try {
        Run();
    } catch (const std::exception&) {
        // The document may not be ready, or an element went away under the tick: the next one
        // tries again.
    }
    running_ = false;
    if (pictureArrived_)
        PictureArrived();
}

void StateSync::StartPictureDownload(const QString& id, const QString& source)
{
    // The same picture again (current, then not, then current again) goes on with its fetch.
    if (picture_ && id == pictureId_ && source == pictureSource_)
        return;
    AbandonPictureDownload();
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    pictureId_ = id;
    pictureSource_ = source;
    picturePath_ = ReservedDownloadName(source, state_);
    pictureArrived_ = false;
    picture_ = std::make_unique<FileDownload>(*network_, QUrl(source), picturePath_);
    // Not from inside the download's own report: putting it in place calls the engine.
    QObject::connect(picture_.get(), &FileDownload::Finished, &context_, [this] {
        pictureArrived_ = true;
        QTimer::singleShot(0, &context_, [this] { PictureArrived(); });
    });
    pictureTimeout_.start(downloadTimeoutMs_);
}

void StateSync::AbandonPictureDownload()
{
    if (!picture_)
        return;
    pictureTimeout_.stop();
    picture_.reset();
    pictureArrived_ = false;
    QFile::remove(picturePath_);
}

void StateSync::PictureArrived()
{
    if (!pictureArrived_ || !picture_)
        return;
    // A tick under way (waiting for the engine) would see the element change under it.
    if (running_)
        return;
    running_ = true;
    pictureTimeout_.stop();
    pictureArrived_ = false;
    const std::unique_ptr<FileDownload> download = std::move(picture_);
    bool placed = false;
    if (download->Succeeded()) {
        try {
            // Only the address that was fetched is replaced: the user may have chosen another
            // picture for the element meanwhile, or removed it.
            if (CleanUrl(ElementAttribute(engine_, pictureId_, QStringLiteral("src"))) == pictureSource_) {
                SetElementAttribute(engine_, pictureId_, QStringLiteral("src"), picturePath_);
                placed = true;
            }
        } catch (const std::exception&) {
        }
    }
    if (!placed)
        QFile::remove(picturePath_);
    else if (controls_.image && controls_.image->PictureFile() == pictureSource_)
        // The panel still holds the address (whether or not the picture is still current): it
        // names the copy now, so inserting from the panel does not fetch the picture again.
        controls_.image->SetPictureFile(picturePath_);
    running_ = false;
}

void StateSync::ForgetKept()
{
    keptMarkup_.clear();
    keptCaret_ = QVariant();
    hasKeptMarkup_ = false;
    historySteps_.clear();
    undoSerials_.clear();
    redoSerials_.clear();
    historyComplete_ = false;
    resendHistory_ = false;
}

QVariantMap StateSync::KeptHistory() const
{
    if (!historyComplete_)
        return {};
    const auto steps = [this](const QList<qint64>& serials) {
        QVariantList list;
        for (const qint64 serial : serials)
            list.append(historySteps_.value(serial));
        return list;
    };
    return {{QStringLiteral("undo"), steps(undoSerials_)}, {QStringLiteral("redo"), steps(redoSerials_)}};
}

void StateSync::KeepHistory(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return;
    const QVariantMap history = value.toMap();
    QMap<qint64, QVariantMap> steps;
    bool complete = true;
    const auto take = [&](const QVariant& list, QList<qint64>& serials) {
        serials.clear();
        for (const QVariant& item : list.toList()) {
            const QVariantMap step = item.toMap();
            const qint64 serial = step.value(QStringLiteral("serial")).toLongLong();
            serials.append(serial);
            if (step.contains(QStringLiteral("html")))
                steps.insert(serial, {{QStringLiteral("html"), step.value(QStringLiteral("html"))},
                                      {QStringLiteral("caret"), step.value(QStringLiteral("caret"))}});
            else if (historySteps_.contains(serial))
                steps.insert(serial, historySteps_.value(serial));
            else
                complete = false;
        }
    };
    take(history.value(QStringLiteral("undo")), undoSerials_);
    take(history.value(QStringLiteral("redo")), redoSerials_);
    // Only the steps the history still has are kept.
    historySteps_ = std::move(steps);
    historyComplete_ = complete;
    resendHistory_ = !complete;
}

QVariantMap StateSync::ShownPanels() const
{
    return {{QStringLiteral("table"), Shown(controls_.tableProperties)},
            {QStringLiteral("image"), Shown(controls_.image)},
            {QStringLiteral("link"), Shown(controls_.hyperlink)},
            {QStringLiteral("cell"), Shown(controls_.cellProperties)}};
}

void StateSync::Run()
{
    const QVariantMap panels = ShownPanels();
    // A command sent while this one waits is one the answer may not have seen.
    seenCommands_ = engine_.CommandCount() + 1;
    const QVariantMap tick = engine_.Call(QStringLiteral("stateTick"), {QVariant(panels), resendHistory_}).toMap();
    asked_ = true;
    lastPanels_ = panels;
    // Nothing changed: the sections would end where they ended last time, and show the same.
    if (tick.value(QStringLiteral("same")).toBool()) {
        if (reachedIndicators_)
            ShowIndicators(lastOverwrite_);
        return;
    }
    reachedIndicators_ = false;
    const QVariant markup = tick.value(QStringLiteral("markup"));
    if (!markup.isNull() && markup.isValid()) {
        keptMarkup_ = markup.toString();
        hasKeptMarkup_ = true;
    }
    KeepHistory(tick.value(QStringLiteral("history")));
    keptCaret_ = tick.value(QStringLiteral("caret"));
    lastOverwrite_ = tick.value(QStringLiteral("overwrite")).toBool();
    ShowFormatting(tick);
    if (Shown(controls_.tableProperties) && !SyncTable(tick.value(QStringLiteral("table")).toMap()))
        return;
    if (Shown(controls_.image) && !SyncImage(tick.value(QStringLiteral("image")).toMap()))
        return;
    if (Shown(controls_.hyperlink) && !SyncLink(tick.value(QStringLiteral("link")).toMap()))
        return;
    if (Shown(controls_.cellProperties) && !SyncCell(tick.value(QStringLiteral("cell")).toMap()))
        return;
    reachedIndicators_ = true;
    ShowIndicators(lastOverwrite_);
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
    // A picture on this computer moves into the work folder before the panel shows where it is; one
    // from the web shows its address until it has arrived.
    QString source = CleanUrl(ElementAttribute(engine_, id, QStringLiteral("src")));
    if (IsRemoteAddress(source)) {
        StartPictureDownload(id, source);
    } else {
        AbandonPictureDownload();
        LocalizeImage(engine_, state_, id);
        source = CleanUrl(ElementAttribute(engine_, id, QStringLiteral("src")));
    }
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

void StateSync::ShowIndicators(bool overwrite)
{
    const LockKeyState keys = lockKeys_ ? lockKeys_() : LockKeyState{};
    if (controls_.capsLock)
        controls_.capsLock->setEnabled(keys.capsLock);
    if (controls_.numLock)
        controls_.numLock->setEnabled(keys.numLock);
    if (controls_.insert)
        controls_.insert->setText(overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

}  // namespace html
