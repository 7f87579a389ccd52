#include "EngineModel.h"

EngineModel::EngineModel()
{
    input.second = input.storage + kSubBlockSize;
    output.second = output.storage + kSubBlockSize;
}
