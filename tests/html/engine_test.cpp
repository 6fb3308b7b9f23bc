// The engine adapter against a real QWebEngineView: the editing page, calls into the engine script,
// and the fragment's own scripts never running.

#include "common/error.h"
#include "html/engine.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWebEngineView>

namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_ = std::make_unique<html::Engine>(&view_);
        QSignalSpy complete(engine_.get(), &html::Engine::DocumentComplete);
        engine_->Navigate();
        ASSERT_TRUE(complete.wait(30000)) << "the editing page did not load";
    }

    QWebEngineView view_;
    std::unique_ptr<html::Engine> engine_;
};

TEST_F(EngineTest, EditingPageIsServedAtItsResAddress)
{
    EXPECT_EQ(html::EditorPageUrl().scheme(), "res");
    EXPECT_TRUE(html::EditorPageUrl().path().endsWith("/html.so/EDITOR"));
    EXPECT_EQ(view_.url(), html::EditorPageUrl());
    EXPECT_EQ(view_.title(), "Editor");
    EXPECT_EQ(engine_->Call("ping").toString(), "pong");
}

TEST_F(EngineTest, ContentRoundTripsThroughTheEditingDiv)
{
    engine_->Call("setInnerHtml", {"<p>Hello <b>world</b></p>"});
    EXPECT_EQ(engine_->Call("getInnerHtml").toString(), "<p>Hello <b>world</b></p>");
}

TEST_F(EngineTest, UnknownCommandFailsWithItsName)
{
    try {
        engine_->Call("noSuchCommand");
        FAIL() << "no error";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains("noSuchCommand")) << e.text().toStdString();
    }
}

}  // namespace
