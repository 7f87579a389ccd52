#include "WaveRecord.h"

WaveRecord::WaveRecord()
{
    // Zeroed tables marked varying: an unbuilt wave plays silence-centre until rebuilt.
    fineTable.varying = true;
    levelTables.varying = true;
    cubicTables.varying = true;
}
