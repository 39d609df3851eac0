// Dragging a selection over a crowded skin, offscreen: a form of 1,000 controls, 50, 200 or 800 of them
// selected, dragged by 100 mouse moves through the same input path a real drag takes (the widgets' event
// filters, the designer, the controls, the widget peers), with the pending repaints done after every move
// as a display would. Reports the time per move (wall and this process's CPU: on a busy machine the CPU time
// is the steadier figure) and how many controls that did not move were repainted. The goals: 800 selected
// at most 8 ms a move, 200 at most 2 ms.
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

using namespace vorn;

namespace {

constexpr int kControls = 1000;
constexpr int kMoves = 100;

// Counts paint events of the widgets it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double processSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void send(QWidget *w, QEvent::Type type, QPoint global)
{
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent e(type, local, w->mapTo(w->window(), local), global,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_DragSelection(benchmark::State &state)
{
    const int selected = int(state.range(0));
    registerLauncherClasses();
    installLauncherPeers();
    SkinDocument doc;
    TuForm &form = *doc.form();
    form.setClientWidth(1600);
    form.setClientHeight(1000);
    std::vector<Control *> controls;
    for (int i = 0; i < kControls; ++i) {
        auto *c = new TuLable(&form);
        c->setName(QStringLiteral("L%1").arg(i));
        c->setParent(&form);
        c->setBounds(10 + (i % 40) * 38, 10 + (i / 40) * 38, 30, 30);
        c->setCaption(QString::number(i));
        controls.push_back(c);
    }
    DesignCanvas canvas;
    FormDesigner designer(doc);
    designer.settings().snapping = false;
    canvas.setDesigner(&designer);
    canvas.showForm(form.widget());
    designer.beginDesign(&canvas);
    canvas.show();
    QApplication::processEvents();

    std::vector<Component *> selection(controls.begin(), controls.begin() + selected);
    PaintCounter unmoved;
    for (size_t i = size_t(selected); i < controls.size(); ++i)
        controls[i]->widget()->installEventFilter(&unmoved);

    QWidget *grip = controls.front()->widget();
    int direction = 1;
    double movesSeconds = 0, movesCpu = 0;
    for (auto _ : state) {
        designer.setSelection(selection);
        const QPoint start = grip->mapToGlobal(QPoint(5, 5));
        send(grip, QEvent::MouseButtonPress, start);
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = processSeconds();
        for (int m = 1; m <= kMoves; ++m) {
            send(grip, QEvent::MouseMove, start + QPoint(direction * m / 4, m % 3));
            QApplication::processEvents(); // the repaints a display would make
        }
        movesCpu += processSeconds() - cpu0;
        movesSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        send(grip, QEvent::MouseButtonRelease, start + QPoint(direction * kMoves / 4, 0));
        direction = -direction; // back and forth, so that the selection stays on the form
        state.PauseTiming();
        doc.undoStack()->clear();
        state.ResumeTiming();
    }
    state.counters["ms_per_move"] = movesSeconds * 1000.0 / (double(state.iterations()) * kMoves);
    state.counters["cpu_ms_per_move"] = movesCpu * 1000.0 / (double(state.iterations()) * kMoves);
    state.counters["unmoved_repaints_per_move"] = double(unmoved.paints) / (double(state.iterations()) * kMoves);
}

} // namespace

BENCHMARK(BM_DragSelection)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
