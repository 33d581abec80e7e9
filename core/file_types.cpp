/*
 * Gives each of the five registered file types its values; until _Initialize runs, FileTypes holds
 * default-constructed types.
 */
#include "core/file_types.h"

FileTypesModule FileTypes;

void FileTypesModule::_Initialize()
{
    pText = {"text", "", "TEXT", "R*ch"};
    pApplicationMacbinary = {"application/macbinary", "", "BINA", ""};
    pPlainText = {"Plain Text ", "", "txt", ""};
    pAeroluneResources = {"aerolune/resources", ".alp", "ALRP", "alqz"};
    pAeroluneBinary = {"aerolune/binary", ".alf", "ALBF", "alqz"};
}
