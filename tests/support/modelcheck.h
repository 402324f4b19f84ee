#pragma once

class QAbstractItemModel;
class QWidget;

namespace pelu::test {

// Puts Qt's model tester on a model for as long as the model lives: after every change the model
// reports, the tester checks that its counts, indexes, data and signals agree, and each fault it finds
// fails the running test.
void checkModel(QAbstractItemModel *model);

// The same for the model of every item view inside a window (a grid, a tree, a list) but those of the
// item widgets, which are Qt's own.
void checkModelsOf(QWidget *window);

} // namespace pelu::test
