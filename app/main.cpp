#include "history_form.h"
#include "save_file.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    letWritesFailPastTheFileSizeLimit();
    QApplication app(argc, argv);
    HistoryForm history;
    history.show();
    return app.exec();
}
