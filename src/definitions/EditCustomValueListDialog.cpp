#include "definitions/EditCustomValueListDialog.h"

#include "dbcore/DBValueListCatalog.h"

EditCustomValueListDlog::EditCustomValueListDlog(Quarn::DBValueList& list) : COVDialog(kTemplate), mList(list) {}

BOOL EditCustomValueListDlog::OnInitDialog() {
    return COVDialog::OnInitDialog();
}

void EditCustomValueListDlog::OnOK() {
    COVDialog::OnOK();
}

bool EditCustomValueList(Quarn::DBValueList& /*list*/) {
    return false;
}
