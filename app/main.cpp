#include "history_form.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    HistoryForm history;
    history.show();
    return app.exec();
}
