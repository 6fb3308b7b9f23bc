// A picture file dropped on the main window opens as Open does; anything else is refused quietly.

#include "imaging/formats.h"
#include "pixmend/drop_open.h"
#include "pixmend/image_view.h"
#include "pixmend/main_window.h"
#include "support/image_compare.h"
#include "support/message_box_answers.h"
#include "support/qt_printers.h"
#include "support/test_files.h"
#include "support/window_controls.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

using imaging::Image;
using pixmend::TForm1;
using testing_support::AnswerNextMessageBox;
using testing_support::ClickButton;
using testing_support::Find;
using testing_support::ImagesEqual;
using testing_support::Press;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Converts a Qt path into the local 8-bit file-name encoding, so the std::string paths given to
// imaging's save and read calls name the same files Qt names.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Each test gets a fresh temporary folder holding two pattern pictures of different sizes, 64x48
// as BMP and 20x10 as PNG, so a successful drop shows as a change of path, size and pixels.
class DropOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests rely on both files existing; if either save fails, ASSERT stops the test here.
        ASSERT_TRUE(imaging::SaveImageFile(first_, Native(folder_.File("picture.bmp"))));
        ASSERT_TRUE(imaging::SaveImageFile(second_, Native(folder_.File("second.png"))));
    }

    // Shows an editor window on picture.bmp and also passes the temporary folder's path; each test
    // starts from this one unchanged picture.
    std::unique_ptr<TForm1> Start() { return pixmend_test::ShowEditor(folder_.File("picture.bmp"), folder_.Path()); }

    // The drag events only take a pointer to their mime data, so the data lives in a unique_ptr
    // owned by the caller and must outlive the whole Drop call.
    static std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    // Records whether the enter and drop events were accepted and which action the drop settled
    // on, as a file manager would see them.
    struct Outcome {
        bool enterAccepted;
        bool dropAccepted;
        Qt::DropAction action;
    };

    // Drags data over the window and drops it, as a file manager offering copy or move does, then
    // lets the event loop run the queued opening.
    static Outcome Drop(TForm1& window, const QMimeData& data)
    {
        // The drop lands on the centre of the image view, inside the window.
        const QPoint at = window.imageView()->geometry().center();
        // Both copy and move are offered, so the action the window picks is a real choice; the
        // first test expects copy.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        // Read straight after sending, before the event loop runs anything else.
        const Outcome outcome{enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
        // Two passes of the event loop are run; the document is checked only after both.
        QApplication::processEvents();
        QApplication::processEvents();
        return outcome;
    }

    // Arranges for the next message box to be answered by clicking each button whose text equals
    // the label exactly; if none matches, nothing is clicked.
    static void Answer(const char* button)
    {
        AnswerNextMessageBox([button](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == button)
                    b->click();
            }
        });
    }

    // Removed with the fixture, so dropped and broken files never leak between tests.
    TempFolder folder_;
    // Two pattern pictures of different sizes, so a pixel comparison cannot mistake one for the
    // other.
    Image first_ = testing_support::PatternImage(64, 48, 3);
    Image second_ = testing_support::PatternImage(20, 10, 9);
};

TEST_F(DropOpenTest, ADroppedPictureOpensAsOpenDoes)
{
    auto window = Start();
    Press(*window, "InvertBtn");
    // The picture must be changed, otherwise no save question would be asked and the answer below
    // would never be used.
    ASSERT_TRUE(window->document().Modified());

    QString question;
    // Keeps the question's text and answers No, so the change is thrown away without saving.
    AnswerNextMessageBox([&](QMessageBox* box) {
        question = box->text();
        ClickButton(box, QStringLiteral("&No"));
    });
    const auto data = Urls({QUrl::fromLocalFile(folder_.File("second.png"))});
    const Outcome outcome = Drop(*window, *data);
    EXPECT_TRUE(outcome.enterAccepted);
    EXPECT_TRUE(outcome.dropAccepted);
    EXPECT_EQ(outcome.action, Qt::CopyAction) << "a move would have the file manager delete the file";
    EXPECT_EQ(question, "Do you want to save \"picture.bmp\" file?");

    EXPECT_EQ(window->document().ImagePath(), folder_.File("second.png"));
    EXPECT_TRUE(ImagesEqual(second_, window->document().Image()));
    EXPECT_FALSE(window->document().Modified());
    // Undo is disabled after the drop, so the inverted edit does not survive into the new picture.
    EXPECT_FALSE(Find(*window, "UndoBtn")->isEnabled());
    EXPECT_EQ(Find<QLabel>(*window, "StatusText")->text(), "  Image: second.png");
    EXPECT_EQ(window->imageView()->ShownImage(), &window->document().Image());
    // The scale is fitted again to the new 20x10 picture in the current view size.
    EXPECT_DOUBLE_EQ(window->imageView()->Scale(), pixmend::FitScale(window->imageView()->size(), QSize(20, 10)));
    // The file on disk still holds the original pixels, showing that answering No saved nothing.
    EXPECT_TRUE(ImagesEqual(first_, imaging::ReadImageFile(Native(folder_.File("picture.bmp"))))) << "not saved";
}

TEST_F(DropOpenTest, CancellingTheSaveQuestionKeepsThePicture)
{
    auto window = Start();
    Press(*window, "InvertBtn");
    // Cancel stops the opening, so the window keeps its picture, its change and its one history
    // entry from the invert.
    Answer("Cancel");
    const auto data = Urls({QUrl::fromLocalFile(folder_.File("second.png"))});
    Drop(*window, *data);
    EXPECT_EQ(window->document().ImagePath(), folder_.File("picture.bmp"));
    EXPECT_TRUE(window->document().Modified());
    EXPECT_EQ(window->document().History().Count(), 1);
}

TEST_F(DropOpenTest, AFileThatCannotBeReadShowsTheErrorOpenShows)
{
    // The file has a .bmp name but contents that are not a valid picture, so the drop is accepted
    // on its name and fails only when read.
    WriteBytes(folder_.File("broken.bmp"), "BM broken");
    auto window = Start();
    QString shown;
    AnswerNextMessageBox([&](QMessageBox* box) {
        shown = box->text();
        // Closes the error by clicking the first button, whatever its label is.
        box->buttons().first()->click();
    });
    const auto data = Urls({QUrl::fromLocalFile(folder_.File("broken.bmp"))});
    EXPECT_TRUE(Drop(*window, *data).dropAccepted);
    EXPECT_TRUE(shown.contains(folder_.File("broken.bmp"))) << shown.toStdString();
    EXPECT_EQ(window->document().ImagePath(), folder_.File("picture.bmp"));
    EXPECT_TRUE(ImagesEqual(first_, window->document().Image()));
}

// Anything but one local picture file is refused at once: no question, no message, no change.
TEST_F(DropOpenTest, AnythingElseIsRefusedQuietly)
{
    WriteBytes(folder_.File("notes.txt"), "text");
    // A folder whose name ends in .png, to show that a picture extension alone is not enough.
    ASSERT_TRUE(QDir(folder_.Path()).mkdir("folder.png"));
    auto window = Start();
    Press(*window, "InvertBtn");  // changed, so an opening would ask

    struct Row {
        const char* what;
        std::unique_ptr<QMimeData> data;
    };
    // Each Row owns its mime data through a unique_ptr, so rows are moved into the vector, never
    // copied.
    std::vector<Row> rows;
    rows.push_back({"a text file", Urls({QUrl::fromLocalFile(folder_.File("notes.txt"))})});
    rows.push_back({"two pictures", Urls({QUrl::fromLocalFile(folder_.File("second.png")),
                                          QUrl::fromLocalFile(folder_.File("picture.bmp"))})});
    rows.push_back({"a web address", Urls({QUrl(QStringLiteral("https://example.com/second.png"))})});
    rows.push_back({"a folder", Urls({QUrl::fromLocalFile(folder_.File("folder.png"))})});
    rows.push_back({"a missing file", Urls({QUrl::fromLocalFile(folder_.File("gone.png"))})});
    // Mime data carrying an empty URL list.
    rows.push_back({"no files", Urls({})});
    auto text = std::make_unique<QMimeData>();
    text->setText(folder_.File("second.png"));
    // A valid path sent as plain text rather than as a URL is refused too.
    rows.push_back({"a path as text", std::move(text)});

    for (const Row& row : rows) {
        const Outcome outcome = Drop(*window, *row.data);
        EXPECT_FALSE(outcome.enterAccepted) << row.what;
        EXPECT_FALSE(outcome.dropAccepted) << row.what;
        // A null active modal widget means neither a save question nor an error box was opened.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << row.what;
        EXPECT_EQ(window->document().ImagePath(), folder_.File("picture.bmp")) << row.what;
        EXPECT_TRUE(window->document().Modified()) << row.what;
    }
}

// Whether a dropped name counts as a picture follows the list of formats that can be read.
// Upper-case .PNG is accepted, while a name without an extension and .svgz are refused. Each
// expectation is checked against both DroppedPicture and FindImageFormat, so the two agree for
// every row.
TEST(DropOpenPicture, OnlyExtensionsThatAreReadCount)
{
    TempFolder folder;
    const std::pair<const char*, bool> rows[] = {
        {"a.PNG", true}, {"b.jpeg", true}, {"c.gif", true}, {"d.bmp", true}, {"i.doc", false}, {"j", false}, {"k.svgz", false},
    };
    for (const auto& [name, picture] : rows) {
        WriteBytes(folder.File(name), "x");  // the contents are read only when opened
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder.File(name))});
        EXPECT_EQ(pixmend::DropOpen::DroppedPicture(&data).isEmpty(), !picture) << name;
        EXPECT_EQ(imaging::FindImageFormat(name) != nullptr, picture) << name;
    }
}

}  // namespace
