/*
 * Replaces a tree view's items with a copy of a node tree, one item per node, built by recursion
 * from the root down.
 */
#include "summarytreeview.h"

#include "devicesummary.h"

#include <QTreeWidget>

namespace pelu {

namespace {

void addNode(QTreeWidgetItem *parent, const SummaryNode &node)
{
    auto *item = new QTreeWidgetItem(parent, {node.text});
    for (const SummaryNode &child : node.children)
        addNode(item, child);
}

} // namespace

void showSummaryTree(QTreeWidget *view, const SummaryNode &root)
{
    view->clear();
    addNode(view->invisibleRootItem(), root);
    view->expandAll();
}

} // namespace pelu
