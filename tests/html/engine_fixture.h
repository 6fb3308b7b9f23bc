#pragma once

// A real QWebEngineView (offscreen) showing the editing page with the probes registered (see
// probes.h), for the engine, DOM helper and load/save tests.

#include "html/call_state.h"
#include "html/engine.h"
#include "probes.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace html_test {

// The res scheme must be known before the first web engine object of the process exists, as the
// plug-in's start does; a test view may come first.
inline const bool kEditorSchemeRegistered = (html::RegisterEditorScheme(), true);

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_.resize(800, 600);
        view_.show();
        engine_ = std::make_unique<html::Engine>(&view_);
        AddProbes(*engine_);
        QSignalSpy complete(engine_.get(), &html::Engine::DocumentComplete);
        engine_->Navigate();
        ASSERT_TRUE(complete.wait(30000)) << "the editing page did not load";
    }

    QVariant Call(const QString& name, const QVariantList& args = {}) { return engine_->Call(name, args); }

    void Fill(const QString& html) { Call("setInnerHtml", {html}); }
    QString Markup() { return Call("getInnerHtml").toString(); }

    // The uniqueID of the first element of the document matching a CSS selector ("" when none).
    QString Uid(const QString& selector)
    {
        return Call("elementsBySelector", {selector}).toList().value(0).toString();
    }

    // Centre (or a given offset) of an element, in view coordinates.
    QPoint PointIn(const QString& uid, double fx = 0.5, double fy = 0.5)
    {
        const QVariantMap box = Call("elementRect", {uid}).toMap();
        return QPoint(int(box["x"].toDouble() + box["width"].toDouble() * fx),
                      int(box["y"].toDouble() + box["height"].toDouble() * fy));
    }

    QWidget* Input() { return view_.focusProxy() ? view_.focusProxy() : &view_; }

    void Click(const QPoint& at)
    {
        QTest::mouseClick(Input(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(100);
    }

    QWebEngineView view_;
    std::unique_ptr<html::Engine> engine_;
};

// The engine with a call state whose document lives in a work folder of its own, beside a second
// folder ("other place", with a space) that stands for files elsewhere on the disk.
class WorkFolderFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(root_.isValid());
        work_ = root_.path() + "/work/";
        other_ = root_.path() + "/other place/";
        ASSERT_TRUE(QDir().mkpath(work_));
        ASSERT_TRUE(QDir().mkpath(other_));
        state_.WorkFolder = work_;
        state_.DocumentPath = work_ + "doc.html";
    }

    QTemporaryDir root_;
    QString work_;
    QString other_;
    html::CallState state_;
};

// The engine with a panel that picks files (pictures, linked pages) through a chooser the test
// answers: the chosen path is answer_, and each folder the chooser was opened in is kept.
template <class Panel>
class FileChooserPanelFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        state_.WorkFolder = work_.Path();
        panel_.Bind(engine_.get(), &state_);
        panel_.SetFileChooser([this](const QString& start) {
            startFolders_.append(start);
            return answer_;
        });
    }

    testing_support::TempFolder work_;
    html::CallState state_;
    Panel panel_;
    QString answer_;
    QStringList startFolders_;
};

}  // namespace html_test
