#pragma once

class QTreeWidget;

namespace pelu {

struct SummaryNode;

// Shows a summary tree in a tree view, in place of what it showed, fully expanded.
void showSummaryTree(QTreeWidget *view, const SummaryNode &root);

} // namespace pelu
