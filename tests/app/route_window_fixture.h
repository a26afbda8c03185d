#pragma once
// The set-up the route window's tests share: a main window on an environment of
// its own, shown, with its route window shown over it. A test class derives from
// QObject and this, calls openWindows() in init() and closeWindows() in cleanup().
#include <QTest>
#include <memory>

#include "main_window.h"
#include "route_menu.h"
#include "route_window.h"
#include "test_environment.h"

namespace cheheng::test {

struct RouteWindowFixture {
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MainWindow> window;
    RouteWindow* routes = nullptr;

    // Both windows shown; with `active`, the route window the active one too (for
    // tests that type into it).
    void openWindows(bool active) {
        env = std::make_unique<TestEnvironment>();
        window = std::make_unique<MainWindow>(env->environment());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        routes = window->routes()->routeWindow();
        routes->show();
        QVERIFY(QTest::qWaitForWindowExposed(routes));
        if (!active) return;
        routes->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(routes));
    }
    void closeWindows() {
        // Nothing to ask at the end of a test.
        routes->document()->markSaved();
        window.reset();
        env.reset();
    }
};

} // namespace cheheng::test
