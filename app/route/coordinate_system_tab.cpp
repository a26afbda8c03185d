/*
 * Shows the route's coordinate system as a two-column sheet of item names and values, and turns
 * each edit of a cell into a new system for the document. The rows are laid out once in the
 * constructor; after that fill copies document to sheet and takeEdit copies sheet to document,
 * both matching items by name. An edit is read as a whole sheet, so the document gets a complete
 * system, none, or no change. Both methods write to the model, whose itemChanged signal would
 * start takeEdit again, so they hold filling_ true while they write.
 */
#include "coordinate_system_tab.h"

#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <map>

#include "geodesy/system_items.h"
#include "route_document.h"

namespace cheheng {
namespace {

const QColor kRefused(255, 200, 200);

// Every item the sheet may hold, in its order: those of a system with a local grid.
std::vector<std::string> itemNames() {
    // Only the names are kept, so the rows start blank. They become the keys by which fill and
    // takeEdit find a row.
    geodesy::CoordinateSystem every;
    every.localGrid = geodesy::LocalGrid{};
    std::vector<std::string> names;
    for (const geodesy::SystemItem& item : geodesy::systemItems(every))
        names.push_back(item.name);
    return names;
}

} // namespace

CoordinateSystemTab::CoordinateSystemTab(RouteDocument* document, QWidget* parent)
    : QWidget(parent), doc_(document), model_(new QStandardItemModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("coordinateSystemStatus"));
    status_->setWordWrap(true);
    // Room for three lines, the text from the top: a tab's page does not grow a
    // wrapped label to its text's height.
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With a line spacing of 15 pixels this gives 3 * 15 + 4 = 49.
    status_->setMinimumHeight(3 * status_->fontMetrics().lineSpacing() + 4);
    layout->addWidget(status_);
    view_ = new CopyableTableView(this);
    view_->setObjectName(QStringLiteral("coordinateSystemTable"));
    model_->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("值")});
    for (const std::string& name : itemNames()) {
        auto* item = new QStandardItem(QString::fromStdString(name));
        item->setEditable(false);
        model_->appendRow({item, new QStandardItem});
    }
    view_->setModel(model_);
    view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(view_, 1);
    connect(model_, &QStandardItemModel::itemChanged, this, [this] {
        if (!filling_) takeEdit();
    });
    // A change of the document's system rewrites the whole sheet, including refused text still
    // standing in it.
    connect(doc_, &RouteDocument::coordinateSystemChanged, this, &CoordinateSystemTab::fill);
    fill();
}

// Items the system does not have are left blank, as is the whole sheet when there is no system.
// Marks and tooltips of an earlier refusal are cleared too.
void CoordinateSystemTab::fill() {
    filling_ = true;
    std::map<std::string, std::string> values;
    if (doc_->coordinateSystem())
        for (const geodesy::SystemItem& item : geodesy::systemItems(*doc_->coordinateSystem()))
            values[item.name] = item.value;
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStandardItem* value = model_->item(row, 1);
        const auto it = values.find(model_->item(row, 0)->text().toStdString());
        value->setText(it == values.end() ? QString() : QString::fromStdString(it->second));
        value->setData(QVariant(), Qt::BackgroundRole);
        value->setToolTip(QString());
    }
    filling_ = false;
    status_->setStyleSheet(QString());
    status_->setText(
        doc_->coordinateSystem()
            ? QStringLiteral("线路坐标系：") +
                  QString::fromStdString(geodesy::describe(*doc_->coordinateSystem()))
            : QStringLiteral("这条线路没有指定坐标系（填写椭球和中央子午线即指定，其余项目可用默认值）"));
}

// Blank cells are left out rather than passed as empty values, so the reader sees them as not
// given. The third field is the row counted from 1.
void CoordinateSystemTab::takeEdit() {
    std::vector<geodesy::SystemItem> items;
    std::map<std::string, int> rows;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QString value = model_->item(row, 1)->text().trimmed();
        const std::string name = model_->item(row, 0)->text().toStdString();
        rows[name] = row;
        if (!value.isEmpty()) items.push_back({name, value.toStdString(), row + 1});
    }
    // A sheet with every value blank takes the system away from the route.
    if (items.empty()) {
        doc_->setCoordinateSystem(std::nullopt);
        return;
    }
    const geodesy::SystemReading reading = geodesy::readSystemItems(items);
    if (reading.system) {
        doc_->setCoordinateSystem(*reading.system);
        return;
    }
    // Refused: each fault on its cell (or the table's status for the whole set).
    filling_ = true;
    // Old marks go first, so a cell corrected since the last refusal does not stay red. The typed
    // text is kept for the user to mend.
    for (int row = 0; row < model_->rowCount(); ++row) {
        model_->item(row, 1)->setData(QVariant(), Qt::BackgroundRole);
        model_->item(row, 1)->setToolTip(QString());
    }
    QStringList texts;
    for (const geodesy::SystemItemError& e : reading.errors) {
        const bool named = e.item.empty() || e.text.rfind(e.item, 0) == 0; // the text names its item
        texts << QString::fromStdString((named ? "" : e.item + "：") + e.text);
        // A fault that matches no row, such as one of the whole set, appears only in the status.
        const auto it = rows.find(e.item);
        if (it == rows.end()) continue;
        QStandardItem* cell = model_->item(it->second, 1);
        cell->setBackground(QBrush(kRefused));
        cell->setToolTip(QString::fromStdString(e.text));
    }
    filling_ = false;
    status_->setStyleSheet(QStringLiteral("color: #b00000;"));
    status_->setText(QStringLiteral("坐标系未采用（线路仍用原来的）：") + texts.join(QStringLiteral("；")));
}

} // namespace cheheng
